#pragma once
// A chat's read position, as the mark-read call answers it.

#include "core/json/json_fwd.h"

#include <QString>

namespace quillora {

struct ReadState {
    QString chatId;
    qint64 lastReadSequence = 0;
    qint64 unreadCount = 0;
    qint64 mentionCount = 0;

    // Throws FormatException("read state without a chatId") unless "chatId" is a non-empty
    // text; the numbers are integers or null (0).
    static ReadState fromJson(const Json &json);

    // "ReadState(<chatId>, read to <lastReadSequence>, <unreadCount> unread)".
    QString toString() const;

    bool operator==(const ReadState &) const = default;
};

} // namespace quillora
