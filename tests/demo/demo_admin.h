#pragma once
// What the workspace administration screens show in the demo: the members of the demo
// workspace with every role (the demo person owns it, an administrator, plain members, one whose
// access is closed, and more than one page of them), its invites (a bearer link, an e-mail
// invite, a multi-use link used twice, a revoked and an expired one, and the link the demo's
// offer opens), two more workspaces of the demo person (one of them pending deletion), and a
// second account whose only workspace is pending deletion, so it signs in to the onboarding
// gate. Workspaces created, deleted or restored through the server show in the session's
// memberships as they do on the real server.

#include "demo_workspace.h"

namespace quillora::test {

// The second demo account: it signs in with the demo password and has no usable workspace.
inline constexpr char kDemoGateEmail[] = "nina@quillora.local";
// The token of the invite link the demo's offer opens (43 characters of the token alphabet).
inline constexpr char kDemoOfferToken[] = "demo_offer_link_000000000000000000000000000";

// The capabilities of the demo workspace's owner.
QStringList demoOwnerCapabilities();

// Members, invites and workspaces on top of the default seed's people.
void seedDemoAdministration(DemoWorkspace &demo, const QString &password);

// Keeps the sign-in state's workspaces and memberships in step with the lifecycle commands
// (creation, deletion, restoration) of the workspace routes.
void followDemoLifecycle(DemoWorkspace &demo);

} // namespace quillora::test
