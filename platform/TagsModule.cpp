// The module verlindo-tags: the tag reader on TagLib, loaded by LazyTagReader.

#include "platform/LazyTagReader.h"
#include "platform/TagLibReader.h"

extern "C" Q_DECL_EXPORT ITagReader *VERLINDO_TAGS_MODULE_ENTRY()
{
    return new TagLibReader;
}
