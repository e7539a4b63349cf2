/*
 * Parses tolerantly, then checks validity, scheme and host; "example.com/a" has no scheme, so it
 * gives none.
 */
#include "core/util/web_address.h"

namespace quillora {

std::optional<QUrl> parseWebAddress(const QString &text)
{
    const QUrl url(text, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace quillora
