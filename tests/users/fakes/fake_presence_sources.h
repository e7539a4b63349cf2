#pragma once
// Idle-time and power sources driven by tests, and a scripted avatar uploader.
//
//     FakeSystemIdleSource idle;          // answers `idle.idle` (0 s) after one event-loop turn
//     idle.idle = 300s;                   // from now on the device is idle
//     idle.script.fail(PlatformException("IDLE_UNAVAILABLE"));   // the next query fails
//     Completer<std::optional<Duration>> held = idle.script.hold(); // the next query waits
//
//     FakeDesktopPowerSource power;
//     power.announce(DesktopPowerEvent::suspend);

#include "features/attachments/data/avatar_uploader.h"
#include "features/users/data/system_idle_source.h"
#include "scripted_call.h"

namespace quillora::test {

class FakeSystemIdleSource final : public SystemIdleSource {
public:
    FakeSystemIdleSource();

    // The answer when nothing is scripted; none: the system cannot tell.
    std::optional<Duration> idle = Duration(0);
    ScriptedCall<std::optional<Duration>> script{"idleTime"};

    QCoro::Task<std::optional<Duration>> idleTime() override;
    int calls() const { return script.count(); }
};

class FakeDesktopPowerSource final : public DesktopPowerSource {
public:
    void announce(DesktopPowerEvent event) { emit events(event); }
};

class FakeAvatarUploader final : public AvatarUploader {
public:
    // The file the person picks; none: the picker is closed without a choice.
    std::optional<PickedFile> picks = PickedFile{QStringLiteral("me.png"), 1200,
                                                 QStringLiteral("image/png"),
                                                 QStringLiteral("/tmp/me.png"), 64, 64};
    // The upload of a framed file.
    ScriptedCall<AvatarUpload> onUpload{"upload"};
    // The progress callback of the last call, for tests to report progress while it runs.
    Progress progress;
    QList<PickedFile> framed;

    QCoro::Task<std::optional<AvatarUpload>> pickAndUpload(Frame frame,
                                                           Progress onProgress) override;
    int calls() const { return m_calls; }

private:
    int m_calls = 0;
};

} // namespace quillora::test
