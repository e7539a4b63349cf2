#pragma once
// The server's record of this installation as a push target, at /v1/devices/<deviceId>.

#include "features/push/data/push_device_api_exception.h"

#include <QCoroTask>
#include <QString>

namespace quillora {

class PushDeviceApi {
public:
    virtual ~PushDeviceApi() = default;

    // PUT /v1/devices/<deviceId> {"platform":"fcm","token":<pushToken>,
    // "notificationsEnabled":true,"previewsEnabled":false}; only HTTP 204 succeeds.
    virtual QCoro::Task<> registerDevice(QString deviceId, QString accessToken, QString pushToken,
                                         QString workspaceId) = 0;
    // DELETE /v1/devices/<deviceId>; HTTP 204 succeeds, and so does 401 (the session is gone).
    virtual QCoro::Task<> unregisterDevice(QString deviceId, QString accessToken,
                                           QString workspaceId) = 0;
};

} // namespace quillora
