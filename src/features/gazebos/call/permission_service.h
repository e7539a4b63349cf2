#pragma once
// The platform's permission service, as far as calls use it: the microphone permission and the
// application's page in the system settings.
//
// Contract: `requestMicrophone` asks (showing the system prompt where the platform has one) and
// answers the outcome; it fails when the service itself is missing or broken.
// `openAppSettings` opens the application's settings page and answers whether one opened.

#include "core/util/enum_names.h"

#include <QCoroTask>

namespace quillora {

enum class PermissionOutcome {
    granted,
    denied,
    permanentlyDenied,
    restricted,
    limited,
};
QUILLORA_ENUM_NAMES(PermissionOutcome,
                    {PermissionOutcome::granted, "granted"},
                    {PermissionOutcome::denied, "denied"},
                    {PermissionOutcome::permanentlyDenied, "permanentlyDenied"},
                    {PermissionOutcome::restricted, "restricted"},
                    {PermissionOutcome::limited, "limited"});

class PermissionService {
public:
    virtual ~PermissionService() = default;
    virtual QCoro::Task<PermissionOutcome> requestMicrophone() = 0;
    virtual QCoro::Task<bool> openAppSettings() = 0;
};

// The desktop's answers. There is no microphone permission to ask for here (a refused device
// shows up as a capture that cannot start) and no settings page of the application.
class DesktopPermissionService final : public PermissionService {
public:
    QCoro::Task<PermissionOutcome> requestMicrophone() override;
    QCoro::Task<bool> openAppSettings() override;
};

} // namespace quillora
