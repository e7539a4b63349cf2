#pragma once
// Routes under /_test/ that let an end-to-end flow read and steer the demo server while the
// real client talks to it (quillora_demo_server --test-hooks; loopback only, never in the
// product). Bodies and answers are JSON.
//
//   GET  /_test/state      what the server holds: accounts, valid sessions, the last sign-up
//                          or reset code per e-mail, chats with their messages, open sockets
//                          and their chat subscriptions, the workspace's members, invites
//                          and workspaces ("workspace"), held requests, the request log
//   POST /_test/messages   {"chatId","senderId","text"}: someone else's text arrives in a chat
//                          as the server delivers it (chat feed and row, live on the socket);
//                          answers {"id"}
//   POST /_test/events     {"type","data"[,"chatId"]}: a socket event as it is, to the chat's
//                          subscribers or (without "chatId") to every signed-in socket
//   POST /_test/hold       {"path"}: requests matching the path pattern wait unanswered
//   POST /_test/release    {"path"?}: answers what is held (all when no path) and stops holding
//   POST /_test/fail       {"path","status"[,"code","times"]}: the next requests fail
//
// Path patterns are the fake server's: literal segments, ":name" for one, a final "*".

#include "demo_workspace.h"

namespace quillora::test {

void installDemoTestHooks(DemoWorkspace &demo);

} // namespace quillora::test
