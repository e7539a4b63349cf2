#pragma once
// Opens a link with the system's handler (browser, mail program, the application's own
// protocol). Only http and https links with a host, mailto and quillora links are ever opened;
// anything else (file:, javascript:, other programs' protocols) is refused and gives false.

#include <QCoroTask>
#include <QStringList>
#include <QUrl>

namespace quillora {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // True when the system took the link; false when refused or the system could not open it.
    virtual QCoro::Task<bool> open(QUrl url) = 0;

    // "http", "https", "mailto", "quillora".
    static const QStringList &allowedSchemes();
    static bool isAllowed(const QUrl &url);
};

} // namespace quillora
