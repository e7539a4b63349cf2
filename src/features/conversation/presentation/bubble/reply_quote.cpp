/*
 * Decides the line, name and tap behaviour of a reply's quote, first reducing the reply to three
 * plain inputs and then applying the rules to them.
 */
#include "features/conversation/presentation/bubble/reply_quote.h"

#include "features/messages/domain/message_reply.h"

namespace quillora {

ReplyQuoteState replyQuoteState(const std::optional<QString> &senderName,
                                const std::optional<QString> &preview, bool quotedDeleted)
{
    ReplyQuoteState s;
    // Deletion wins over a preview that is still there, and an empty preview counts as none.
    s.available = !quotedDeleted && preview && !preview->isEmpty();
    // A deleted original stays navigable though its text is withheld; one merely without a preview
    // does not.
    s.navigable = s.available || quotedDeleted;
    s.text = s.available ? *preview
           : quotedDeleted ? QStringLiteral("Сообщение удалено")
                           : QStringLiteral("Сообщение недоступно");
    s.italic = !s.available;
    if (!quotedDeleted && senderName)
        s.senderName = *senderName;
    return s;
}

ReplyQuoteState replyQuoteStateOf(const MessageReply &reply)
{
    return replyQuoteState(reply.senderName,
                           reply.hasSnapshot() ? reply.preview : std::optional<QString>(),
                           reply.contentType == QStringLiteral("tombstone"));
}

} // namespace quillora
