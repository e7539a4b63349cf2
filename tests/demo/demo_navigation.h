#pragma once
// What the conversation's navigation shows in the demo group "Команда": three pins, a reply in
// the newest page to a message far older than the first page (its quote opens the message
// context), a thread the demo person does not follow, and the followed "План на квартал" at the
// level "mentions". The group's phrases repeat, so a search finds many hits ("завтра").

#include "demo_workspace.h"

namespace quillora::test {

inline const QString kDemoOldReplyText = QStringLiteral("Возвращаюсь к тому старому обсуждению");
inline const QString kDemoUnfollowedThreadTitle = QStringLiteral("Разбор макетов");

void seedDemoNavigation(DemoWorkspace &demo);

} // namespace quillora::test
