#pragma once
// The demo's groups for the group information screen: "Дизайн-ревью" (private, described, with
// a generated picture, six members: the demo person as owner, an administrator, a colleague,
// two guests from other workspaces and a bot; colleagues and a bot left to add; a link invite
// and an e-mail invite for guests) and "Кофе-клуб" (public, where the
// demo person is a plain member, so the controls of an administrator are hidden).

#include "demo_workspace.h"

namespace quillora::test {

inline const QString kDemoPrivateGroupTitle = QStringLiteral("Дизайн-ревью");
inline const QString kDemoPublicGroupTitle = QStringLiteral("Кофе-клуб");

// `me` is the demo person's member record, `people` the colleagues of the default seed.
void seedDemoGroups(DemoWorkspace &demo, const FakeChatMember &me,
                    const QList<FakeChatMember> &people);

} // namespace quillora::test
