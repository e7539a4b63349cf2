#pragma once
// The demo workspace's gazebos: "Планёрка", the listed one where Борис Иванов and Вера
// Кузнецова sit and a recording runs (the call of demo_call.h uses it); "Утренний кофе", listed
// and empty ("zZ"); "Архив решений", switched off; the group gazebo of "Команда" and the private
// "Совет директоров", which the list leaves out. In "Команда" Борис Иванов invites the demo
// person into "Планёрка" (an invitation message a few lines above the newest ones).

#include "demo_workspace.h"

namespace quillora::test {

// The gazebos and their people; `teamChatId` is the group whose gazebo is made (under an id
// of the UUID form gazebos need).
void seedDemoGazebos(DemoWorkspace &demo, const QString &teamChatId);
// The invitation message in the group, from Борис Иванов into "Планёрка".
void seedDemoGazeboInvitation(DemoWorkspace &demo, const QString &teamChatId);

// The group whose chat the group gazebo "Команда" belongs to ("Созвоны команды", the oldest chat
// of the list, under the gazebo's chat id), so its information screen's "Беседка" tab lists
// that gazebo's recordings. `members` are the demo person and the colleagues.
void seedDemoGazeboGroup(DemoWorkspace &demo, const QList<FakeChatMember> &members);

// The title of the demo's listed gazebo with people.
QString demoCallGazeboTitle();
// Its id; empty before the gazebos are seeded.
QString demoCallGazeboId(DemoWorkspace &demo);

} // namespace quillora::test
