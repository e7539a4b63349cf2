#pragma once
// One page of a chat's history, and the other side's markers in a direct chat.

#include "core/json/json.h"
#include "features/messages/domain/message.h"

#include <QList>
#include <QString>

#include <optional>
#include <string_view>

namespace quillora {

struct PeerReceipt {
    qint64 lastDeliveredSequence = 0;
    qint64 lastReadSequence = 0;

    // An object whose "lastDeliveredSequence" and "lastReadSequence" are both integers.
    static std::optional<PeerReceipt> tryFrom(const Json &value);

    bool operator==(const PeerReceipt &) const = default;
};

struct MessagePage {
    QList<Message> messages;
    std::optional<QString> olderCursor;
    std::optional<QString> newerCursor;
    std::optional<QString> chatCursor;
    std::optional<qint64> chatSequence;
    std::optional<PeerReceipt> peerReceipt;

    // "messages" must be a list ("history response without messages"); object items are read
    // with Message::fromJson (a failing one fails the page), other items are skipped.
    static MessagePage fromJson(const Json &json);
    // The same, moving each message object into its message instead of copying it.
    static MessagePage fromJson(Json &&json);
    // The page read from JSON text: exactly fromJson(parseJson(text)), failures included, but
    // without building an object tree per message (message_page_text.cpp).
    static MessagePage fromText(std::string_view text);
    // The same where the text is a valid JSON object (within the reply limits the caller checks),
    // and none otherwise, for callers that report an unreadable reply their own way; reading
    // failures pass through.
    static std::optional<MessagePage> fromObjectText(std::string_view text);

    // The members besides "messages", read from the page object.
    void readCursors(const Json &json);
};

} // namespace quillora
