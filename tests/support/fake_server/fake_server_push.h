#pragma once
// The device endpoint of the fake workspace server: this installation's push registration.
//
//     FakeWorkspaceServer server;
//     FakeDevicesState &devices = installPushRoutes(server);
//     const QString token = fakeSessions(server).issue("u1");
//
// PUT /v1/devices/:id records the device (platform, token, the two flags, the workspace and
// the user) and answers 204; DELETE forgets it and answers 204. A request without a known
// session gets 401 "invalid_session"; one without "X-Workspace-Id" 400 "workspace_required".

#include "fake_server.h"
#include "fake_server_caller.h"

#include <QHash>
#include <QString>

namespace quillora::test {

struct FakeDevice {
    QString platform;
    QString token;
    bool notificationsEnabled = false;
    bool previewsEnabled = false;
    QString workspaceId;
    QString userId;
};

struct FakeDevicesState {
    QHash<QString, FakeDevice> devices; // by device id
};

FakeDevicesState &installPushRoutes(FakeWorkspaceServer &server);

} // namespace quillora::test
