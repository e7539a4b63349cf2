#pragma once
// The toast text and tone for a chat that left the list.

#include "ui/kit/app_toast_tone.h"
#include "features/chats/domain/chat_departure.h"

#include <QString>

#include <utility>

namespace quillora {

// removed: "Вы больше не участник группы «T»" (caution); deleted: "Группа «T» удалена"
// (caution); moved: "Группа «T» перенесена в другое пространство", or with the new workspace's
// name N "Группа «T» теперь в пространстве «N»" (neutral); unavailable: "Группа «T» больше
// недоступна" (caution). T is the chat's title.
std::pair<QString, AppToastTone> describeDeparture(const ChatDeparture &departure);

} // namespace quillora
