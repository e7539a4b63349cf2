/*
 * Decides which links may be opened, by validity, scheme and, for web links, host.
 */
#include "core/platform/url_opener.h"

namespace quillora {

const QStringList &UrlOpener::allowedSchemes()
{
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"),
                                     QStringLiteral("mailto"), QStringLiteral("quillora")};
    return schemes;
}

bool UrlOpener::isAllowed(const QUrl &url)
{
    if (!url.isValid())
        return false;
    // QUrl keeps schemes in lower case, so "HTTPS:" is https.
    const QString scheme = url.scheme();
    if (!allowedSchemes().contains(scheme))
        return false;
    // "https:page" has no host and is refused here; a mailto link carries none either, so it must
    // skip this check.
    if (scheme == u"http" || scheme == u"https")
        return !url.host().isEmpty();
    return true;
}

} // namespace quillora
