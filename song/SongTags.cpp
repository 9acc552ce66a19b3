/*
 * Blanks control characters in tag text before trimming, so those at the ends go too.
 */
#include "song/SongTags.h"

QString cleanTagText(const QString &text)
{
    QString clean = text;
    for (QChar &c : clean) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    }
    return clean.trimmed();
}
