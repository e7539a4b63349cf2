#pragma once
// The long history of the demo group: about 1,200 messages over today, yesterday, earlier this
// year and last year, in runs of one author, with notices (joined, renamed, pinned, and the
// chat's creation, which shows nothing). Seeded before the group's newest lines.

#include "demo_workspace.h"

namespace quillora::test {

void seedConversationHistory(DemoWorkspace &demo, const QString &chatId, const QStringList &authors);

} // namespace quillora::test
