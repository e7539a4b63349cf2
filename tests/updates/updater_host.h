#pragma once
// The host's side of the updater channel for tests: records every call the application makes,
// answers them as scripted, and sends "prepareForUpdate" like the host's update hand-off.

#include "core/async/spawn.h"
#include "loopback_messenger.h"
#include "core/platform/method_channel.h"
#include "event_loop.h"
#include "features/updates/data/windows_updater.h"

#include <functional>
#include <vector>

namespace quillora::test {

class UpdaterHost {
public:
    using Answer = std::function<QCoro::Task<codec::MethodResult>(const codec::MethodCall &)>;

    UpdaterHost()
    {
        LoopbackMessenger::link(app, host);
        serve([](const codec::MethodCall &call) -> QCoro::Task<codec::MethodResult> {
            if (call.method == "start")
                co_return codec::MethodResult::success(true);
            co_return codec::MethodResult::success();
        });
    }

    // Replaces how the host answers (every call is still recorded).
    void serve(Answer answer)
    {
        m_answer = std::move(answer);
        m_channel.setMethodCallHandler([this](codec::MethodCall call) {
            calls.push_back(call);
            return m_answer(call);
        });
    }
    // Nobody serves the channel on the host's side.
    void unserve() { m_channel.setMethodCallHandler({}); }

    // The method names the application sent, in order.
    std::vector<std::string> methods() const
    {
        std::vector<std::string> names;
        for (const codec::MethodCall &call : calls)
            names.push_back(call.method);
        return names;
    }
    // The arguments of the application's "setBusy" calls, in order.
    std::vector<codec::Value> busyValues() const
    {
        std::vector<codec::Value> values;
        for (const codec::MethodCall &call : calls) {
            if (call.method == "setBusy")
                values.push_back(call.arguments);
        }
        return values;
    }

    // Sends "prepareForUpdate" without awaiting it; `answered` is set with the answer.
    void requestShutdown()
    {
        answered.reset();
        spawnCall([this]() -> QCoro::Task<> {
            try {
                answered = co_await m_channel.invokeMethod(QStringLiteral("prepareForUpdate"));
            } catch (const std::exception &error) {
                answered = codec::Value(std::string("failed: ") + error.what());
            }
        });
    }
    bool waitForAnswer() { return runUntil([this] { return answered.has_value(); }); }

    LoopbackMessenger app;
    LoopbackMessenger host;
    std::vector<codec::MethodCall> calls;
    std::optional<codec::Value> answered;

private:
    MethodChannel m_channel{QString::fromLatin1(kUpdaterChannelName), host};
    Answer m_answer;
};

} // namespace quillora::test
