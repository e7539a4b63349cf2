// The idle-time and power sources: the host channel against a loopback host, the X11 source
// without an X server, and the source that never knows.

#include "loopback_messenger.h"
#include "event_loop.h"
#include "features/users/data/desktop_presence_sources.h"
#include "features/users/data/platform_desktop_idle_source.h"
#if defined(QUILLORA_HAVE_XSS)
#include "features/users/data/x11_idle_source.h"
#endif

#include <gtest/gtest.h>

using namespace quillora;
using namespace std::chrono_literals;
using codec::MethodCall;
using codec::MethodResult;
using codec::Value;

namespace {

// Joins two in-memory messengers into a pair. Tests give `app` to the source under test, and
// `hostChannel` plays the native side on `host`. `hostChannel` is built from `host`, so it has to
// stay declared after it.
struct HostFixture {
    HostFixture() { LoopbackMessenger::link(app, host); }

    // The host answers "idleMilliseconds" with `answer`.
    void hostAnswers(MethodResult answer)
    {
        // `answer` is captured by copy because the handler runs long after this function has
        // returned. Any other method name gets "not implemented", so a source that asked under a
        // different name would fail the cases below.
        hostChannel.setMethodCallHandler([answer](MethodCall call) -> QCoro::Task<MethodResult> {
            if (call.method != "idleMilliseconds")
                co_return MethodResult::notImplemented();
            co_return answer;
        });
    }

    LoopbackMessenger app;
    LoopbackMessenger host;
    MethodChannel hostChannel{QString::fromLatin1(kSystemIdleChannel), host};
};

} // namespace

TEST(PlatformDesktopIdleSource, ReadsTheHostsMilliseconds)
{
    // Both integer widths are accepted and passed on without rounding, and a success without a
    // value reads as zero. An error reply, text or a negative number gives no idle time: "300000"
    // as a string is not parsed, and -1 is not clamped to 0.
    const struct {
        const char *name;
        MethodResult answer;
        std::optional<Duration> expected;
    } cases[] = {
        {"integer", MethodResult::success(Value(std::int64_t(299'999))), 299'999ms},
        {"small integer", MethodResult::success(Value(std::int32_t(42))), 42ms},
        {"locked session", MethodResult::success(Value(std::int64_t(300'000))), 300'000ms},
        {"no value", MethodResult::success(), 0ms},
        {"unavailable", MethodResult::error("IDLE_UNAVAILABLE", "GetLastInputInfo failed"), std::nullopt},
        {"text", MethodResult::success(Value("300000")), std::nullopt},
        {"negative", MethodResult::success(Value(std::int64_t(-1))), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HostFixture f;
        f.hostAnswers(c.answer);
        PlatformDesktopIdleSource source(f.app);
        EXPECT_EQ(test::waitFor(source.idleTime()), c.expected);
    }
}

TEST(PlatformDesktopIdleSource, AChannelNobodyServesIsNotAnUnknownIdleTime)
{
    // No handler is installed on the host side, so the call ends in an exception. An error reply
    // becomes an empty optional instead, which lets a caller tell a missing channel from an idle
    // time the host could not read.
    HostFixture f;
    PlatformDesktopIdleSource source(f.app);
    EXPECT_THROW(test::waitFor(source.idleTime()), MissingPluginException);
}

TEST(PlatformDesktopPowerSource, TurnsHostCallsIntoEventsAndAnswersEachWithNoValue)
{
    HostFixture f;
    QStringList events;
    {
        // The inner scope ends the source's life before the last check, which expects its handler
        // to be gone from the messenger.
        PlatformDesktopPowerSource power(f.app);
        QObject::connect(&power, &DesktopPowerSource::events, &power,
                         [&](DesktopPowerEvent event) { events.append(toName(event)); });
        // Three calls give two events: the unknown name is still answered with an empty value but
        // emits nothing.
        for (const char *method : {"systemSuspend", "systemResume", "somethingElse"}) {
            SCOPED_TRACE(method);
            EXPECT_EQ(test::waitFor(f.hostChannel.invokeMethod(QString::fromLatin1(method))), Value());
        }
        EXPECT_EQ(events, (QStringList{"suspend", "resume"}));
        EXPECT_TRUE(f.app.hasHandler(QString::fromLatin1(kSystemIdleChannel)));
    }
    // Gone with the source: the host's calls reach nobody.
    EXPECT_FALSE(f.app.hasHandler(QString::fromLatin1(kSystemIdleChannel)));
}

TEST(SystemIdleSources, UnknownNeverTellsAndNoHostMeansNoPowerEvents)
{
    UnknownIdleSource unknown;
    EXPECT_EQ(test::waitFor(unknown.idleTime()), std::nullopt);

    // A null messenger must still give usable objects, so callers need no null check of their own.
    // Which source the factory picks is not pinned here.
    auto power = createDesktopPowerSource(nullptr);
    ASSERT_NE(power, nullptr);
    auto idle = createSystemIdleSource(nullptr);
    ASSERT_NE(idle, nullptr);
}

#if defined(QUILLORA_HAVE_XSS)
namespace {

// Sets an environment variable, or removes it for a null value.
void setVariable(const char *name, const QByteArray &value)
{
    // Tests for null, not empty: an empty but non-null value is written back as an empty variable
    // instead of being removed.
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

} // namespace

TEST(X11IdleSource, WithoutAnXServerTheIdleTimeIsUnknown)
{
    const char *const names[] = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"};
    QList<QByteArray> saved;
    // A null entry records that the variable was not set, which makes the restore step remove it
    // again.
    for (const char *name : names)
        saved.append(qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
    qunsetenv("WAYLAND_DISPLAY");

    // In the last case ":0" may well name a running server, so it is the session type that has to
    // make the answer unknown.
    const struct {
        const char *name;
        QByteArray display; // null: unset
        QByteArray sessionType;
    } cases[] = {
        {"no DISPLAY", QByteArray(), QByteArray()},
        {"a display nobody serves", ":93517", QByteArray()},
        {"a Wayland session", ":0", "wayland"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setVariable("DISPLAY", c.display);
        setVariable("XDG_SESSION_TYPE", c.sessionType);
        // Built after the variables are set, and anew for each case, so no case sees a connection
        // made under another case's environment.
        X11IdleSource source;
        EXPECT_EQ(test::waitFor(source.idleTime()), std::nullopt);
        EXPECT_EQ(source.query(), std::nullopt); // asked again: still none, no crash
    }
    // The environment belongs to the whole process, and the next test reads it to decide whether
    // to skip. The checks above use EXPECT, so a failed one still reaches this restore. The bound
    // must match the length of `names`.
    for (int i = 0; i < 3; ++i)
        setVariable(names[i], saved[i]);
}

// Runs where the tests have an X server (xvfb-run): its screen-saver extension tells the time.
TEST(X11IdleSource, ReadsTheServersIdleTime)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland"))
        GTEST_SKIP() << "no X11 session";
    X11IdleSource source;
    const auto first = source.query();
    ASSERT_TRUE(first.has_value());
    EXPECT_GE(*first, Duration(0));
    const auto second = test::waitFor(source.idleTime());
    ASSERT_TRUE(second.has_value());
    // Idle time grows between two reads as long as no input arrives, so the later value may equal
    // the first but not be smaller.
    EXPECT_GE(*second, *first);
}
#endif
