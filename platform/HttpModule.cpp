// The module verlindo-http: the HTTP client on Qt Network, loaded by LazyHttp.

#include "platform/LazyHttp.h"
#include "platform/QtHttp.h"

extern "C" Q_DECL_EXPORT IHttp *VERLINDO_HTTP_MODULE_ENTRY()
{
    return new QtHttp;
}
