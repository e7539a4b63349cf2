#pragma once
// The demo's chat that holds every kind of message ("Все виды сообщений"): replies, a forward,
// edits, reactions, mentions, links with previews, a long text, emoji, a snippet, a GIF,
// pictures, an album, a file, a video, a deleted message, a gazebo invitation, a call's summary and a
// thread root with its chip. Its pictures and GIF are served by the demo server itself.

#include "demo_workspace.h"

namespace quillora::test {

inline const QString kDemoKindsChatTitle = QStringLiteral("Все виды сообщений");

void seedDemoKinds(DemoWorkspace &demo, const QList<FakeChatMember> &members);

} // namespace quillora::test
