#pragma once
// How screen sharing works on this platform and the screen-capture permission.
//
// `ScreenShareCapabilities`: `usesAppSourcePicker` (the call screen shows its own picker of
// screens and windows before sharing) and `requiresCapturePermission` (a system permission must
// be granted first). The desktop: own picker, no permission.

#include "core/util/enum_names.h"

#include <QCoroTask>

namespace quillora {

enum class ScreenSharePermissionStatus {
    granted,
    denied,
    notRequired,
    unknown,
};
QUILLORA_ENUM_NAMES(ScreenSharePermissionStatus,
                    {ScreenSharePermissionStatus::granted, "granted"},
                    {ScreenSharePermissionStatus::denied, "denied"},
                    {ScreenSharePermissionStatus::notRequired, "notRequired"},
                    {ScreenSharePermissionStatus::unknown, "unknown"});

struct ScreenShareCapabilities {
    bool usesAppSourcePicker = true;
    bool requiresCapturePermission = false;
    bool operator==(const ScreenShareCapabilities &) const = default;
};

class ScreenShareBackend {
public:
    virtual ~ScreenShareBackend() = default;
    virtual ScreenShareCapabilities capabilities() const = 0;
    virtual QCoro::Task<ScreenSharePermissionStatus> permissionStatus() = 0;
    virtual QCoro::Task<ScreenSharePermissionStatus> requestPermission() = 0;
    virtual QCoro::Task<> openPermissionSettings() = 0;
    // Restarts the application so that a newly granted permission takes effect.
    virtual QCoro::Task<> relaunch() = 0;
};

} // namespace quillora
