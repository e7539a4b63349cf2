/*
 * Checks a link against the allow-list before passing it to the launcher. A refusal and a failed
 * launch both give false; only the log tells them apart.
 */
#include "core/platform/desktop_url_opener.h"

#include <QDesktopServices>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUrlOpener, "quillora.platform.urls")

namespace quillora {

DesktopUrlOpener::DesktopUrlOpener(Launcher launcher) : m_launcher(std::move(launcher))
{
    // An empty std::function would throw when called, so the system launcher takes its place.
    // Passing another one lets a caller open links without the desktop.
    if (!m_launcher)
        m_launcher = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

QCoro::Task<bool> DesktopUrlOpener::open(QUrl url)
{
    // Links can carry tokens: only the scheme is ever logged.
    if (!isAllowed(url)) {
        qCWarning(lcUrlOpener, "refused to open a link with the scheme \"%s\"",
                  qPrintable(url.scheme()));
        co_return false;
    }
    // The launcher runs within this call, so it holds up the calling thread until it returns.
    const bool opened = m_launcher(url);
    if (!opened)
        qCWarning(lcUrlOpener, "the system could not open a %s link", qPrintable(url.scheme()));
    co_return opened;
}

} // namespace quillora
