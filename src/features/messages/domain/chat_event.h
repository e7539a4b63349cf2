#pragma once
// One item of a chat's event feed, from the realtime stream or the sync endpoint.

#include "core/json/json.h"
#include "features/messages/domain/message.h"

#include <QString>

#include <optional>

namespace quillora {

struct ChatEvent {
    QString id;
    QString type;
    qint64 version = 1;
    qint64 sequence = 0;
    Json data = Json::object(); // always an object

    // "id" and "type" strings, "version" an integer or null, "sequence" an integer; otherwise
    // the format error "chat event without an id, type or sequence".
    static ChatEvent fromJson(const Json &json);
    // None where fromJson fails with a format error.
    static std::optional<ChatEvent> tryFrom(const Json &json);

    // The message of a version-1 "message.created" or "message.updated" event. A message that
    // fails to read with a format error gives none; other errors pass through.
    std::optional<Message> message() const;

    bool operator==(const ChatEvent &) const = default;
};

} // namespace quillora
