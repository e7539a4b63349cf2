/*
 * Runs one table of URLs through the static scheme check, through a DesktopUrlOpener whose
 * launcher is a lambda, and through the recording fake, and expects the same verdict from all
 * three. The lambda notes what reaches it, so a refused URL must stop before the launcher.
 */
#include "core/platform/desktop_url_opener.h"
#include "event_loop.h"
#include "recording_url_opener.h"

#include <gtest/gtest.h>

using namespace quillora;

namespace {
const struct {
    const char *url;
    bool allowed;
} kCases[] = {
    {"https://example.com/a?b=c#d", true},
    {"HTTP://Example.com", true},
    {"mailto:someone@example.com", true},
    {"quillora://chat/c1", true},
    {"quillora:invite?token=x", true},
    {"http:///no-host", false},
    {"https:", false},
    {"file:///etc/passwd", false},
    {"javascript:alert(1)", false},
    {"data:text/html,<b>x</b>", false},
    {"ftp://example.com/file", false},
    {"ms-settings:privacy", false},
    {"tel:+123", false},
    {"relative/path", false},
    {"", false},
};
} // namespace

TEST(UrlOpener, OnlyAllowedSchemesReachTheSystem)
{
    QList<QUrl> launched;
    bool launcherAnswer = true;
    DesktopUrlOpener opener([&](const QUrl &url) {
        launched.append(url);
        return launcherAnswer;
    });
    RecordingUrlOpener recorder;
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.url);
        const QUrl url(QString::fromUtf8(c.url));
        EXPECT_EQ(UrlOpener::isAllowed(url), c.allowed);
        // Emptied for each case, so the list below can hold only this URL, once if allowed.
        launched.clear();
        EXPECT_EQ(test::waitFor(opener.open(url)), c.allowed);
        EXPECT_EQ(launched, c.allowed ? QList<QUrl>{url} : QList<QUrl>{});
        EXPECT_EQ(test::waitFor(recorder.open(url)), c.allowed);
    }
    // The fake keeps refused URLs too: 5 allowed and 10 refused cases make 15 entries.
    EXPECT_EQ(recorder.opened().size() + recorder.refused().size(), std::size(kCases));

    launcherAnswer = false; // the system could not open it
    EXPECT_FALSE(test::waitFor(opener.open(QUrl(QStringLiteral("https://example.com")))));
    recorder.setResult(false);
    EXPECT_FALSE(test::waitFor(recorder.open(QUrl(QStringLiteral("https://example.com")))));
    // A false result still lists the URL as opened: the list tells what was attempted, not what
    // worked.
    EXPECT_EQ(recorder.opened().last(), QUrl(QStringLiteral("https://example.com")));
}
