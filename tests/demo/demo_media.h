#pragma once
// The demo's chat of pictures, a video and a document ("Фото и файлы"): generated when the
// server starts, served by the attachment download route, so the client shows, opens, plays
// and saves them as it would real ones.

#include "demo_workspace.h"

namespace quillora::test {

inline const QString kDemoMediaChatTitle = QStringLiteral("Фото и файлы");

// Adds the chat with its members, its messages and their files. The video is encoded in the
// background (GStreamer's test source); until it is, or without GStreamer, its download fails.
void seedDemoMedia(DemoWorkspace &demo, const QList<FakeChatMember> &members);

} // namespace quillora::test
