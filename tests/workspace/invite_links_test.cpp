// Invite links among the incoming links: the grammar, the start-up link and the stream.

#include "auth/qt_printers.h"
#include "core/diagnostics/diagnostic_log.h"
#include "core/platform/method_channel.h"
#include "event_loop.h"
#include "fake_clock.h"
#include "features/workspace/data/host_link_channel.h"
#include "features/workspace/data/invite_links.h"
#include "loopback_messenger.h"
#include "temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;

namespace {

// Turns URLs into workspace or group invites and checks the ways they come in: InviteLink::from()
// on a bare URL, InviteLinks over a source's start-up link and stream, and HostLinkChannel, which
// passes a host's method call into such a source. A URL that is no invite is dropped by
// InviteLinks and leaves a diagnostics line with its scheme. The token must not show up in an
// invite's toString() or in that log.
const QString kDomain = QStringLiteral("quillora.example");
const QString kToken = QStringLiteral("Ab3_-cdefghijklmnopqrstuvwxyz0123456789ABCD"); // 43

class FailingLinkSource final : public IncomingLinkSource {
public:
    QCoro::Task<std::optional<QUrl>> initialLink() override
    {
        throw std::runtime_error("the platform could not say");
        // Not reached, but a co_return makes this a coroutine, so the exception is stored in the
        // task and surfaces where the task is awaited rather than at the call.
        co_return std::nullopt;
    }
};

} // namespace

TEST(InviteLinks, Grammar)
{
    // Some refused rows cut or lengthen the token by one character, so they prove the limit only
    // if it has exactly 43.
    ASSERT_EQ(kToken.size(), 43);
    // Custom-scheme links name the kind in the host, which ignores case; web links name it in the
    // path, which does not, so /Invite is refused. The row with a slash inside the token has 21 +
    // 1 + 21 = 43 characters: the length fits, the character does not. A web token counts in the
    // fragment, not in the query, and a subdomain passes only before a dot: app.quillora.example
    // does, evilquillora.example does not.
    const struct {
        QString link;
        std::optional<InviteKind> kind;
    } cases[] = {
        {"quillora://invite/" + kToken, InviteKind::workspace},
        {"quillora://chat-invite/" + kToken, InviteKind::group},
        {"QUILLORA://Invite/" + kToken, InviteKind::workspace},
        {"quillora://invite/" + kToken + "?from=mail", InviteKind::workspace},
        {"quillora://invite/" + kToken.left(42), std::nullopt},
        {"quillora://invite/" + kToken + "x", std::nullopt},
        {"quillora://invite/" + kToken.left(42) + "+", std::nullopt},
        {"quillora://invite/" + kToken.left(21) + "/" + kToken.mid(22), std::nullopt},
        {"quillora://invite/" + kToken + "/", std::nullopt},
        {"quillora://invites/" + kToken, std::nullopt},
        {"quillora:invite/" + kToken, std::nullopt},
        {"https://quillora.example/invite#" + kToken, InviteKind::workspace},
        {"https://QUILLORA.example/chat-invite#" + kToken, InviteKind::group},
        {"https://app.quillora.example/invite#" + kToken, InviteKind::workspace},
        {"https://quillora.example/invite?token=" + kToken, std::nullopt},
        {"https://evilquillora.example/invite#" + kToken, std::nullopt},
        {"https://quillora.example.evil.test/invite#" + kToken, std::nullopt},
        {"https://quillora.example/chat-invite/x#" + kToken, std::nullopt},
        {"https://quillora.example/invite/#" + kToken, std::nullopt},
        {"https://quillora.example/Invite#" + kToken, std::nullopt},
        {"http://quillora.example/invite#" + kToken, std::nullopt},
        {"mailto:invite@quillora.example", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        const auto link = InviteLink::from(QUrl(c.link), kDomain);
        ASSERT_EQ(link.has_value(), c.kind.has_value());
        if (link) {
            EXPECT_EQ(link->kind, *c.kind);
            EXPECT_EQ(link->token, kToken);
            EXPECT_FALSE(link->toString().contains(kToken));
        }
    }
    // Without a domain to compare with, the web link accepted in the table is refused.
    EXPECT_FALSE(InviteLink::from(QUrl("https://quillora.example/invite#" + kToken), QString()));
}

TEST(InviteLinks, TheStartUpLinkAndTheStream)
{
    FakeClock clock;
    QueuedIncomingLinkSource source;
    InviteLinks links(source, kDomain, clock);
    QList<InviteLink> arrived;
    QObject::connect(&links, &InviteLinks::links, [&](const InviteLink &link) { arrived.append(link); });

    EXPECT_FALSE(test::waitFor(links.takeInitial()));
    source.setInitialLink(QUrl("quillora://chat-invite/" + kToken));
    const auto initial = test::waitFor(links.takeInitial());
    ASSERT_TRUE(initial);
    EXPECT_EQ(initial->kind, InviteKind::group);
    source.setInitialLink(QUrl("https://quillora.example/pricing"));
    EXPECT_FALSE(test::waitFor(links.takeInitial()));

    source.deliver(QUrl("quillora://invite/" + kToken));
    source.deliver(QUrl("quillora://settings"));
    source.deliver(QUrl("https://app.quillora.example/chat-invite#" + kToken));
    // Three links were delivered and two passed; they are already here without a turn of the event
    // loop, so delivery is direct.
    ASSERT_EQ(arrived.size(), 2);
    EXPECT_EQ(arrived[0].kind, InviteKind::workspace);
    EXPECT_EQ(arrived[1].kind, InviteKind::group);
    EXPECT_EQ(links.linkFrom(QUrl("quillora://invite/" + kToken))->token, kToken);

    FailingLinkSource failing;
    InviteLinks silent(failing, kDomain, clock);
    // An exception from the source ends as no link instead of reaching the caller.
    EXPECT_FALSE(test::waitFor(silent.takeInitial()));
}

TEST(InviteLinks, ALinkThatIsNoInviteIsDroppedWithADiagnosticsEventThatKeepsItsContentOut)
{
    TempDir logs;
    // The setting lies outside this test's objects, hence it is cleared again further down.
    setDiagnosticDirectory([path = logs.path()] { return path; });
    FakeClock clock;
    QueuedIncomingLinkSource source;
    InviteLinks links(source, kDomain, clock);
    int arrived = 0;
    QObject::connect(&links, &InviteLinks::links, [&] { ++arrived; });

    // One link comes by the stream and one as the start-up link, so both routes have to report.
    source.deliver(QUrl("quillora://chats/" + kToken));
    source.setInitialLink(QUrl("https://quillora.example/invite?token=" + kToken));
    EXPECT_FALSE(test::waitFor(links.takeInitial()));
    // The lines need not be in the file at once; two newlines mean that both are complete.
    ASSERT_TRUE(runUntil([&] {
        QFile log(logs.filePath(QLatin1String(kDiagnosticLogName)));
        return log.open(QIODevice::ReadOnly) && log.readAll().count('\n') == 2;
    }));
    setDiagnosticDirectory({});

    QFile log(logs.filePath(QLatin1String(kDiagnosticLogName)));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The trailing newline is trimmed first; splitting with it would give a third, empty entry.
    const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(" link.dropped scheme=quillora")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(" link.dropped scheme=https")) << lines[1].toStdString();
    for (const QByteArray &line : lines)
        EXPECT_FALSE(line.contains(kToken.toLatin1()));
    EXPECT_EQ(arrived, 0);
}

TEST(HostLinkChannel, ALinkTheHostHandsOverArrivesAsAnIncomingLink)
{
    LoopbackMessenger application;
    LoopbackMessenger host;
    LoopbackMessenger::link(application, host);
    QueuedIncomingLinkSource source;
    QList<QUrl> arrived;
    QObject::connect(&source, &IncomingLinkSource::linkArrived,
                     [&](const QUrl &link) { arrived.append(link); });
    // Held by pointer so that the test can destroy it midway and call again.
    auto channel = std::make_unique<HostLinkChannel>(application, source);
    // Both ends must use the same channel name, or the host's call finds no handler.
    MethodChannel hostSide(QStringLiteral("dev.vyt.quillora/links"), host);

    test::waitFor(hostSide.invokeMethod(QStringLiteral("linkReceived"),
                                        codec::Value("quillora://invite/" + kToken.toStdString())));
    ASSERT_EQ(arrived.size(), 1);
    EXPECT_EQ(arrived[0], QUrl("quillora://invite/" + kToken));

    // A call without the link's text is refused; another method is not there.
    EXPECT_THROW(test::waitFor(hostSide.invokeMethod(QStringLiteral("linkReceived"), codec::Value(7))),
                 PlatformException);
    EXPECT_THROW(test::waitFor(hostSide.invokeMethod(QStringLiteral("openChat"),
                                                     codec::Value(std::string("c1")))),
                 MissingPluginException);
    // Gone with its handler: the host's call is no longer answered.
    channel.reset();
    EXPECT_THROW(test::waitFor(hostSide.invokeMethod(QStringLiteral("linkReceived"),
                                                     codec::Value(std::string("quillora://x")))),
                 MissingPluginException);
    // Still the first link alone: neither the refused calls nor the one after the reset delivered
    // anything.
    EXPECT_EQ(arrived.size(), 1);
}
