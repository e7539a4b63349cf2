#pragma once
// What the chat management screens show in the demo: an archive of more than one page (with a
// chat hosted by another workspace), the group "Ревью макетов" with a guest, a media catalogue of
// generated pictures and videos (one picture whose download answers 404) and files over more
// than one page, active and archived threads with unread counts, and group invite links whose
// acceptance answers choose-home, invalid and failed.

#include "demo_workspace.h"

namespace quillora::test {

inline const QString kDemoReviewChatTitle = QStringLiteral("Ревью макетов");
inline const QString kDemoChatInviteChooseHome = QStringLiteral("demo-chat-invite-choose-home");
inline const QString kDemoChatInviteInvalid = QStringLiteral("demo-chat-invite-invalid");
inline const QString kDemoChatInviteFailed = QStringLiteral("demo-chat-invite-failed");

void seedDemoChatScreens(DemoWorkspace &demo, const QList<FakeChatMember> &members);

} // namespace quillora::test
