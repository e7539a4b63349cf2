#pragma once
// The demo workspace that quillora_demo_server serves: the fake server's feature states in one
// place, and the seeds a run starts from, by name.
//
//     DemoWorkspace demo = installDemoRoutes(server, clock);
//     seedDemo(demo, "default", "anna@quillora.local", password);
//
// Seeds: "default" (four people, chats with Russian messages and one of pictures, a video and
// a document; accounts made by sign-up join the workspace; the administration screens' members,
// invites and workspaces, demo_admin.h) and "empty" (the demo person alone in the workspace, no
// chats). A screen
// that needs more adds a seed here rather than growing "default" for one flow.
// Every seed has the same GIF search: about sixty generated animations, some titled with "кот".

#include "core/time/clock.h"
#include "fake_server.h"
#include "fake_server_auth.h"
#include "fake_server_chats.h"
#include "fake_server_messages.h"
#include "fake_server_realtime.h"
#include "fake_server_users.h"
#include "fake_server_workspace.h"

#include <QString>
#include <QStringList>

namespace quillora::test {

struct DemoWorkspace {
    FakeWorkspaceServer &server;
    Clock &clock;
    FakeAuthState &auth;
    FakeChatsState &chats;
    FakeMessagesState &messages;
    FakeRealtimeState &realtime;
    FakeUsersState &users;
    FakeWorkspaceState &workspace;
    QString accountId; // the demo person, once seeded
};

// Installs every route the client uses and returns their states.
DemoWorkspace installDemoRoutes(FakeWorkspaceServer &server, Clock &clock);

QStringList demoSeedNames();
// Seeds the workspace; false for an unknown seed name.
bool seedDemo(DemoWorkspace &demo, const QString &seed, const QString &email,
              const QString &password);

// The display name of a person of the workspace; empty when unknown.
QString demoDisplayName(DemoWorkspace &demo, const QString &userId);

} // namespace quillora::test
