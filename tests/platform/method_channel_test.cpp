/*
 * Drives a method channel over in-memory messengers and checks what the caller gets for the ways a
 * call can end: a value, a platform error or a missing implementation. Two linked messengers play
 * the two sides, while an unlinked one receives its own sends. Delivery is asynchronous, so the
 * tests have to let the event loop run, through waitFor or drain, before they look at a result.
 * The last test goes below the channel and puts raw bytes on the messenger.
 */
#include "core/async/completer.h"
#include "core/platform/method_channel.h"
#include "event_loop.h"
#include "loopback_messenger.h"

#include <gtest/gtest.h>

using namespace quillora;
using codec::MethodCall;
using codec::MethodResult;
using codec::Value;

namespace {

const QString kChannel = QStringLiteral("dev.vyt.quillora/system-idle");

// What the caller saw: "value <v>", "error <code> <message|null> <details>" or "missing <text>".
std::string outcome(MethodChannel &channel, const QString &method, Value arguments = {})
{
    try {
        return "value " + codec::describe(test::waitFor(channel.invokeMethod(method, std::move(arguments))));
    } catch (const PlatformException &error) {
        // A null message prints as the word null, so an error without a message differs in the
        // text from one with an empty message.
        return "error " + error.code().toStdString() + " "
               + (error.message() ? error.message()->toStdString() : "null") + " "
               + codec::describe(error.details());
    } catch (const MissingPluginException &error) {
        return "missing " + error.message().toStdString();
    }
}

} // namespace

TEST(MethodChannel, RoundTripBetweenTwoSides)
{
    LoopbackMessenger app;
    LoopbackMessenger host;
    LoopbackMessenger::link(app, host);

    // Declared before the channel whose handler captures it by reference, so it is destroyed after
    // that channel.
    Completer<Value> slow;
    MethodChannel served(kChannel, host);
    served.setMethodCallHandler([&](MethodCall call) -> QCoro::Task<MethodResult> {
        if (call.method == "echo")
            co_return MethodResult::success(call.arguments);
        if (call.method == "idleMilliseconds")
            co_return MethodResult::error("IDLE_UNAVAILABLE", "GetLastInputInfo failed");
        if (call.method == "bare")
            co_return MethodResult::error("E", std::nullopt, Value(codec::List{1, "x"}));
        if (call.method == "slow")
            co_return MethodResult::success(co_await slow.future());
        // The throwing branches leave the coroutine without a result. The table expects a
        // PlatformException to keep its code, message and details, the MissingPluginException to
        // lose its own text "nope" for the standard wording, and the std::runtime_error to arrive
        // as code "error" with its what() text.
        if (call.method == "throwsPlatform")
            throw PlatformException(QStringLiteral("P"), QStringLiteral("from handler"), Value(7));
        if (call.method == "throwsMissing")
            throw MissingPluginException(QStringLiteral("nope"));
        if (call.method == "throwsOther")
            throw std::runtime_error("boom");
        co_return MethodResult::notImplemented();
    });
    MethodChannel caller(kChannel, app);

    // Strings, an integer, a bool, a null, a double and a nested list in one value, so the echo
    // case sends them all through the codec in both directions.
    const Value arguments(codec::Map{{Value("gazeboId"), Value("g1")},
                                     {Value("generation"), Value(std::int64_t(3))},
                                     {Value("list"), Value(codec::List{true, nullptr, 2.5})}});
    // Error texts have three parts: "error E null [1, "x"]" is code E, no message, then a
    // two-element list as details. Where the handler gives no details, the text ends in null.
    const struct {
        const char *method;
        std::string expected;
    } cases[] = {
        {"echo", "value " + codec::describe(arguments)},
        {"idleMilliseconds", "error IDLE_UNAVAILABLE GetLastInputInfo failed null"},
        {"bare", "error E null [1, \"x\"]"},
        {"throwsPlatform", "error P from handler 7"},
        {"throwsOther", "error error boom null"},
        {"throwsMissing",
         "missing No implementation found for method throwsMissing on channel " + kChannel.toStdString()},
        {"unknown",
         "missing No implementation found for method unknown on channel " + kChannel.toStdString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(outcome(caller, QString::fromLatin1(c.method), arguments), c.expected);
    }

    // The handler may await; the answer follows when it is done.
    auto pending = caller.invokeMethod(QStringLiteral("slow"));
    // Runs the queued work so the request reaches the handler. Without this the check below would
    // also pass for a message that was merely still queued.
    test::drain();
    EXPECT_FALSE(pending.isReady());
    slow.complete(Value(std::int64_t(300000)));
    EXPECT_EQ(test::waitFor(std::move(pending)), Value(std::int64_t(300000)));

    // The caller's side has no handler of this channel, and a removed handler answers nothing.
    EXPECT_TRUE(outcome(served, QStringLiteral("echo")).starts_with("missing "));
    served.setMethodCallHandler({});
    EXPECT_TRUE(outcome(caller, QStringLiteral("echo")).starts_with("missing "));
}

TEST(MethodChannel, NeverDeliversInsideTheCallAndTalksToItselfAlone)
{
    LoopbackMessenger messenger;
    MethodChannel channel(QStringLiteral("dev.vyt.quillora/updater"), messenger);
    int handled = 0;
    channel.setMethodCallHandler([&](MethodCall) -> QCoro::Task<MethodResult> {
        ++handled;
        co_return MethodResult::success();
    });
    // The call only queues the message: the count is still 0 when it returns and becomes 1 once
    // waitFor runs the loop. Code after an invokeMethod can rely on no handler having run in
    // between.
    auto call = channel.invokeMethod(QStringLiteral("confirmShutdown"));
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(test::waitFor(std::move(call)), Value());
    EXPECT_EQ(handled, 1);
}

TEST(MethodChannel, BadBytesAndUnansweredMessages)
{
    LoopbackMessenger messenger;
    MethodChannel channel(kChannel, messenger);

    // An answer that is not an envelope.
    messenger.setMessageHandler(kChannel, [](QByteArray, BinaryMessenger::Reply reply) {
        // The hex escape ends at the g, which is no hex digit, so the literal is the byte 0x07
        // plus seven letters: 8 bytes.
        reply(QByteArray("\x07garbage", 8));
    });
    EXPECT_TRUE(outcome(channel, QStringLiteral("m")).starts_with("error invalid_envelope "));

    // A raw handler that drops its reply without answering: the caller is not left waiting.
    messenger.setMessageHandler(kChannel, [](QByteArray, BinaryMessenger::Reply) {});
    EXPECT_TRUE(outcome(channel, QStringLiteral("m")).starts_with("missing "));

    // Only the first answer counts.
    messenger.setMessageHandler(kChannel, [](QByteArray, BinaryMessenger::Reply reply) {
        reply(QByteArray(1, '\0') + QByteArray(1, '\0')); // success, null
        // If this second answer replaced the first, the outcome would no longer be "value null".
        reply(QByteArray("\x01", 1));
    });
    EXPECT_EQ(outcome(channel, QStringLiteral("m")), "value null");

    // A message that is not a method call reaches no handler code and is answered empty.
    int handled = 0;
    channel.setMethodCallHandler([&](MethodCall) -> QCoro::Task<MethodResult> {
        ++handled;
        co_return MethodResult::success();
    });
    // The size is passed because the second byte is zero; the constructor without a size would
    // stop after 0xff.
    EXPECT_TRUE(test::waitFor(messenger.send(kChannel, QByteArray("\xff\x00", 2))).isEmpty());
    EXPECT_EQ(handled, 0);
}
