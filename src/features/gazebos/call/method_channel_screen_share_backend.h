#pragma once
// The screen-share backend on the method channel "dev.vyt.quillora/permissions" (standard
// codec, no arguments): "checkScreenCapture" and "requestScreenCapture" answer a boolean (true:
// allowed), "openScreenCaptureSettings" and "relaunch" answer nothing.
//
// With the desktop capabilities (own picker, no permission needed) the two permission methods
// answer `notRequired` without a channel call; nothing is sent in ordinary use, and the host
// program serves none of these methods: a call that nobody answers fails with
// MissingPluginException, which passes to the caller.

#include "core/platform/method_channel.h"
#include "features/gazebos/call/screen_share_backend.h"

namespace quillora {

class BinaryMessenger;

class MethodChannelScreenShareBackend final : public ScreenShareBackend {
public:
    static inline const QString kChannel = QStringLiteral("dev.vyt.quillora/permissions");

    // `messenger` must outlive the backend. `capabilities` are the platform's (default: the
    // desktop's).
    explicit MethodChannelScreenShareBackend(BinaryMessenger &messenger,
                                             ScreenShareCapabilities capabilities = {});

    ScreenShareCapabilities capabilities() const override { return m_capabilities; }
    QCoro::Task<ScreenSharePermissionStatus> permissionStatus() override;
    QCoro::Task<ScreenSharePermissionStatus> requestPermission() override;
    QCoro::Task<> openPermissionSettings() override;
    QCoro::Task<> relaunch() override;

private:
    QCoro::Task<ScreenSharePermissionStatus> askChannel(QString method);

    MethodChannel m_channel;
    ScreenShareCapabilities m_capabilities;
};

} // namespace quillora
