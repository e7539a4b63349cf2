/*
 * Two handlers write to one table of devices that lives in the server's typed state, and the
 * caller gets a reference to that same table for its assertions. Both resolve the session first
 * and check the workspace header second, so a request lacking both gets the 401.
 */
#include "fake_server_push.h"

namespace quillora::test {

FakeDevicesState &installPushRoutes(FakeWorkspaceServer &server)
{
    FakeDevicesState &state = server.stateOf<FakeDevicesState>();
    FakeDevicesState *devices = &state;
    FakeWorkspaceServer *owner = &server;

    server.on("PUT", QStringLiteral("/v1/devices/:id"), [devices, owner](const FakeRequest &request) {
        const auto caller = fakeCallerOf(*owner, request);
        if (!caller)
            return fakeInvalidSession();
        const QString workspaceId = QString::fromUtf8(request.header("X-Workspace-Id"));
        if (workspaceId.isEmpty())
            return fakeError(400, "workspace_required");
        const Json &body = request.jsonBody();
        FakeDevice device;
        // Fields the lenient readers cannot supply become empty or false instead of failing the
        // request.
        device.platform = lenientString(body, "platform").value_or(QString());
        device.token = lenientString(body, "token").value_or(QString());
        device.notificationsEnabled = lenientBool(body, "notificationsEnabled").value_or(false);
        device.previewsEnabled = lenientBool(body, "previewsEnabled").value_or(false);
        device.workspaceId = workspaceId;
        device.userId = *caller;
        // Insert replaces the whole entry, so a second PUT without a token leaves the token empty
        // rather than keeping the earlier one.
        devices->devices.insert(request.param(QStringLiteral("id")), device);
        return FakeResponse::noContent();
    });
    server.on("DELETE", QStringLiteral("/v1/devices/:id"),
              [devices, owner](const FakeRequest &request) {
                  if (!fakeCallerOf(*owner, request))
                      return fakeInvalidSession();
                  if (request.header("X-Workspace-Id").isEmpty())
                      return fakeError(400, "workspace_required");
                  // Removing an unknown id changes nothing and still answers 204.
                  devices->devices.remove(request.param(QStringLiteral("id")));
                  return FakeResponse::noContent();
              });
    return state;
}

} // namespace quillora::test
