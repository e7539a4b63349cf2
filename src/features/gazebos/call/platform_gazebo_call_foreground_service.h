#pragma once
// The foreground call service on the method channel "dev.vyt.quillora/gazebo_call_service".
//
// This desktop has no foreground call service: every operation completes at once with the
// fixed answers below and sends nothing.
//
//   prepare               true              start                false (no service here)
//   update, stop          nothing           clearPreparedCall    nothing
//   prepareScreenCapture  true              stopScreenCapture    nothing
//
// The channel handler is still installed, so a platform that serves the channel is heard:
//
//   "audioActivationChanged" {"active"}     answered false, nothing else
//   "requestReady"                          "ready" is sent when an action handler is set
//   "action" {"gazeboId", "sessionNonce", "generation" (>= 1), "actionId" (non-empty),
//             "action" ("setMicrophoneEnabled" | "hangUp"), "microphoneEnabled"}
//       a malformed action, one without an action handler, or a microphone action without a
//       boolean is dropped without an acknowledgement; otherwise the handler runs (a hang-up
//       whose "microphoneEnabled" is neither a boolean nor null skips it), its failure is
//       ignored, and "ackAction" {"actionId"} is sent.
//   anything else                           answered with nothing
//
// A message of ours that nobody answers, or that the platform refuses, is ignored; any other
// failure reaches whoever sent it.

#include "core/platform/method_channel.h"
#include "features/gazebos/call/gazebo_call_foreground_service.h"

#include <memory>

namespace quillora {

class PlatformGazeboCallForegroundService final : public GazeboCallForegroundService {
public:
    static inline const QString kChannel = QStringLiteral("dev.vyt.quillora/gazebo_call_service");

    // `messenger` must outlive the service.
    explicit PlatformGazeboCallForegroundService(BinaryMessenger &messenger);
    ~PlatformGazeboCallForegroundService() override;

    QCoro::Task<bool> prepare(GazeboForegroundCall call) override;
    QCoro::Task<bool> start(GazeboForegroundCall call) override;
    QCoro::Task<> update(GazeboForegroundCall call) override;
    QCoro::Task<> stop(QString gazeboId, qint64 generation, QString sessionNonce) override;
    QCoro::Task<> clearPreparedCall() override;
    QCoro::Task<bool> prepareScreenCapture() override;
    QCoro::Task<> stopScreenCapture() override;
    void setActionHandler(ActionHandler handler) override;

    // The channel and the action handler, shared with the channel's handler so that a platform
    // call that arrives while the service goes away finds nothing rather than a dangling service.
    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace quillora
