#pragma once
// The preview line of a chat row: the last message's preview, with the server's English
// notices rewritten into Russian.

#include "features/chats/domain/chat_list_item.h"

#include <QString>

#include <optional>

namespace quillora {

// None without a last message. A person's message (non-empty sender): "Message deleted" reads
// "Сообщение удалено", a GIF fallback ("GIF:" and later on the same line "Powered by ", any
// letter case) reads "GIF", anything else as it is. A system notice (empty sender): its
// Russian form when a known pattern matches the whole text, else the text as it came.
std::optional<QString> previewOf(const ChatListItem &chat);

// The Russian form of a system notice ("Anna left the group" -> "Anna вышел(ла) из группы");
// none when no rule matches the whole text. Groups are greedy.
std::optional<QString> systemNoticePreview(const QString &text);

} // namespace quillora
