/*
 * Tests a URL by its validity, its scheme in any letter case and its host.
 */
#include "platform/Http.h"

bool isHttpAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}
