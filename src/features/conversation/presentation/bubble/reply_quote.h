#pragma once
// The quote at the top of a reply: whether its snapshot can be shown, whether a tap may open
// the original, and the line it shows.

#include <QString>

#include <optional>

namespace quillora {

struct MessageReply;

struct ReplyQuoteState {
    QString senderName;  // empty when none, or when the original was deleted
    QString text;        // the preview, "Сообщение удалено" or "Сообщение недоступно"
    bool available = false;
    bool navigable = false;
    bool italic = true;  // every line but an available preview
    bool operator==(const ReplyQuoteState &) const = default;
};

ReplyQuoteState replyQuoteState(const std::optional<QString> &senderName,
                                const std::optional<QString> &preview, bool quotedDeleted);
// From a message's reply: the preview only when the reply carries a snapshot; deleted when the
// snapshot's content type is "tombstone".
ReplyQuoteState replyQuoteStateOf(const MessageReply &reply);

} // namespace quillora
