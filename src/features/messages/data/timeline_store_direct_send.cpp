// Sending without the durable outbox (no account cache attached, or before it is): each copy is
// posted straight through the messages client with a random client id, and unsent copies are
// kept in the account's legacy outbox table, when there is one, until the server has them.

#include "features/messages/data/timeline_store.h"

#include "core/async/spawn.h"
#include "features/cache/data/outbox_cache.h"
#include "features/cache/data/outbox_entry.h"
#include "features/messages/data/messages_api.h"
#include "features/messages/data/timeline_chat_list_hooks.h"
#include "features/messages/domain/message_annotations.h"

#include <QPointer>

namespace quillora {

namespace {

// The legacy table's writes hold the table store for as long as they run.
QCoro::Task<> rememberEntry(std::shared_ptr<OutboxCache> outbox, OutboxEntry entry)
{
    co_await outbox->remember(std::move(entry));
}

QCoro::Task<> forgetEntry(std::shared_ptr<OutboxCache> outbox, QString clientId)
{
    co_await outbox->forget(std::move(clientId));
}

// The annotations a request carries: the mentions in payload form, with the preview mark of
// the local annotations kept.
std::optional<Json> requestAnnotations(const QString &text, const std::optional<Json> &local)
{
    // Without local annotations this is null, and both helpers are called with that.
    const Json *annotations = local ? &*local : nullptr;
    return withLinkPreviewSuppressed(mentionAnnotationsPayload(mentionsIn(text, annotations)),
                                     linkPreviewSuppressedIn(annotations));
}

std::optional<Json> annotationsOf(const MessageContent &content)
{
    // Only a JSON object counts as annotations; null or any other kind of value reads as none.
    const Json *annotations = findMember(content.data, "annotations");
    return annotations && annotations->is_object() ? std::optional<Json>(*annotations)
                                                   : std::nullopt;
}

// The content of an unsent attachment message read back from its entry. Entries written before
// the attachment was kept show at least its kind and send it again by id.
MessageContent attachmentContentOf(const OutboxEntry &entry)
{
    std::optional<Attachment> attachment =
        entry.attachment ? Attachment::tryFrom(*entry.attachment) : std::nullopt;
    // Noted before the fallback fills the attachment in, as the type is corrected below only for
    // the fallback.
    const bool known = attachment.has_value();
    if (!attachment) {
        attachment = Attachment();
        // The entry must have an attachment id here; pendingFrom calls this function only when it
        // does.
        attachment->id = *entry.attachmentId;
    }
    MessageContent content = MessageContent::fromAttachment(
        *attachment, entry.caption.value_or(QString()), entry.captionAnnotations, entry.groupId);
    // With a readable attachment the type set by fromAttachment stands.
    if (!known && entry.contentType)
        content.type = *entry.contentType;
    return content;
}

} // namespace

QCoro::Task<bool> TimelineStore::sendDirect(Message copy)
{
    // The copy is shown and handed to the outbox before the request starts, so it is visible at
    // once and an interrupted send can be picked up by restoreLegacyOutbox.
    m_messages.put(copy);
    notify();
    rememberSend(copy);
    co_return co_await deliver(std::move(copy));
}

// Posts one unsent copy and settles what becomes of it. The two legacy tables, keyed by client id,
// choose the request: a forward first, then an attachment, otherwise text. The result is true only
// when the server stored the message and the store is still there; refusals by the API give false,
// and other exceptions go on to the caller.
QCoro::Task<bool> TimelineStore::deliver(Message message)
{
    const auto token = sessionToken();
    // Without a session or a client id nothing is sent, and the copy keeps its present state
    // instead of being marked failed.
    if (!token || !message.clientId)
        co_return false;
    const QString clientId = *message.clientId;
    const std::optional<QString> replyTo =
        message.replyTo ? std::optional<QString>(message.replyTo->messageId) : std::nullopt;

    QPointer<TimelineStore> self(this);
    std::exception_ptr passOn;
    try {
        Message stored;
        // The table entry is read while the request is being built, before the coroutine suspends.
        // It must not be used after the await, as the table may have changed by then.
        if (const auto forward = m_legacyForwards.constFind(clientId);
            forward != m_legacyForwards.cend()) {
            stored = co_await m_api.forward({.destinationChatId = m_chatId,
                                             .id = clientId,
                                             .mode = forward->mode,
                                             .sourceMessageId = forward->sourceMessageId},
                                            *token);
        } else if (const auto attachment = m_legacyAttachmentIds.constFind(clientId);
                   attachment != m_legacyAttachmentIds.cend()) {
            // No caption means that neither caption text nor caption annotations are sent.
            const auto caption = message.content.caption();
            stored = co_await m_api.sendAttachment(
                {.chatId = m_chatId,
                 .id = clientId,
                 .attachmentId = attachment.value(),
                 .contentType = message.content.type,
                 .groupId = message.content.groupId(),
                 .caption = caption ? std::optional<QString>(caption->text) : std::nullopt,
                 .captionAnnotations =
                     caption ? requestAnnotations(caption->text, caption->annotations)
                             : std::nullopt,
                 .replyToMessageId = replyTo},
                *token);
        } else {
            const QString text = message.content.display();
            stored = co_await m_api.sendText(
                {.chatId = m_chatId,
                 .id = clientId,
                 .text = text,
                 .annotations = requestAnnotations(text, annotationsOf(message.content)),
                 .replyToMessageId = replyTo},
                *token);
        }
        // The server has the message, but there is no timeline left to update. The outbox row
        // stays, and restoreLegacyOutbox drops it once the client id is known to have a server id.
        if (!self || m_disposed)
            co_return false;
        // Everything kept for the unsent copy goes together, so no later retry or restore finds a
        // part of it.
        m_legacyForwards.remove(clientId);
        m_legacyAttachmentIds.remove(clientId);
        m_failures.remove(message.id);
        m_messages.touch(message.id);
        forgetSend(clientId);
        // The local copy is removed here and not left to adopt, which can match the two only when
        // the answer carries the client id.
        m_messages.remove(message.id);
        adopt({stored});
        if (m_chatList)
            m_chatList->onChatActivity();
        notify();
        co_return true;
    } catch (const MessagesReplyGoneException &error) {
        if (self && !m_disposed) {
            // The quote is taken off before markFailed, which reads the held copy and saves it. A
            // retry then goes out as an ordinary message instead of meeting the same refusal.
            if (const Message *held = m_messages.find(message.id))
                m_messages.put(held->withoutReply());
            m_error = error.message();
            markFailed(message.id);
        }
    } catch (const MessagesAttachmentGoneException &error) {
        // The file is gone for good: sending the caption alone instead would be another
        // message than the one the person sent, so the copy stays failed without a retry.
        if (self && !m_disposed) {
            // The reason is in place before markFailed notifies, so whoever redraws the message
            // finds it.
            m_failures.insert(message.id, SendFailure{error.message(), false});
            m_messages.touch(message.id);
            m_error = error.message();
            markFailed(message.id);
        }
    } catch (const MessagesSessionInvalidException &) {
        if (self && !m_disposed) {
            markFailed(message.id);
            if (m_onSessionInvalid)
                m_onSessionInvalid();
        }
    } catch (const MessagesApiException &) {
        if (self && !m_disposed)
            markFailed(message.id);
    } catch (...) {
        passOn = std::current_exception();
    }
    if (passOn)
        std::rethrow_exception(passOn);
    co_return false;
}

void TimelineStore::markFailed(const QString &id)
{
    // The held copy is used, not the one that was sent, because its reply may have been taken off
    // in between. If it has left the list, nothing is marked or saved.
    const Message *held = m_messages.find(id);
    if (!held)
        return;
    Message failed = held->copyWith(MessageDelivery::Failed);
    m_messages.put(failed);
    // Saved again in its failed state, so that a restore can show it as failed instead of sending
    // it on its own.
    rememberSend(failed);
    notify();
}

void TimelineStore::rememberSend(const Message &message)
{
    // With no outbox the unsent copy lives only in this store.
    if (!m_outbox || !message.clientId)
        return;
    const QString &clientId = *message.clientId;
    // The attachment id and the forward source live in tables beside the message, so they are
    // looked up and saved with it. restoreLegacyOutbox fills those tables again from the entry.
    std::optional<QString> attachmentId;
    if (const auto attachment = m_legacyAttachmentIds.constFind(clientId);
        attachment != m_legacyAttachmentIds.cend())
        attachmentId = attachment.value();
    std::optional<QString> forwardMode;
    std::optional<QString> forwardOf;
    if (const auto forward = m_legacyForwards.constFind(clientId);
        forward != m_legacyForwards.cend()) {
        forwardMode = toName(forward->mode);
        forwardOf = forward->sourceMessageId;
    }
    spawn(rememberEntry(m_outbox,
                        outboxEntryFor(message, attachmentId, m_chatId, forwardMode, forwardOf)),
          "remember an unsent message");
}

void TimelineStore::forgetSend(const QString &clientId)
{
    if (m_outbox)
        spawn(forgetEntry(m_outbox, clientId), "forget an unsent message");
}

Message TimelineStore::pendingFrom(const OutboxEntry &entry) const
{
    Message message;
    // The client id serves as message id until the server gives one; adopt relies on this to find
    // the copy it replaces.
    message.id = entry.clientId;
    message.clientId = entry.clientId;
    message.chatId = m_chatId;
    message.senderId = currentUserId();
    message.createdAt = entry.createdAt;
    message.content = entry.attachmentId
        ? attachmentContentOf(entry)
        : MessageContent::text(entry.text.value_or(QString()), entry.annotations);
    message.revision = 0;
    if (entry.replyTo) {
        MessageReply reply;
        // Only the id of the quoted message is restored, which is all that deliver sends; the
        // other reply fields keep their defaults.
        reply.messageId = *entry.replyTo;
        message.replyTo = reply;
    }
    message.delivery = entry.failed ? MessageDelivery::Failed : MessageDelivery::Pending;
    return message;
}

QCoro::Task<> TimelineStore::restoreLegacyOutbox()
{
    if (!m_outbox || m_disposed)
        co_return;
    QPointer<TimelineStore> self(this);
    // This copy of the pointer keeps the table store alive while the read runs, even if the member
    // is reset meanwhile.
    const std::shared_ptr<OutboxCache> outbox = m_outbox;
    const QList<OutboxEntry> entries = co_await outbox->read(m_chatId);
    if (entries.isEmpty() || !self || m_disposed)
        co_return;
    QList<Message> toDeliver;
    bool restored = false;
    for (const OutboxEntry &entry : entries) {
        // The server has it already (the cached window holds its copy): the row is stale.
        if (m_serverIdByClientId.contains(entry.clientId)) {
            forgetSend(entry.clientId);
            continue;
        }
        // A copy of it is shown already (restored earlier, or being sent right now).
        if (holds(entry.clientId))
            continue;
        Message copy = pendingFrom(entry);
        m_messages.put(copy);
        restored = true;
        const auto mode = entry.forwardMode ? fromName<ForwardMode>(*entry.forwardMode)
                                            : std::nullopt;
        // Both tables must be filled before deliver runs, since it chooses the kind of request
        // from them.
        if (entry.forwardOf && mode)
            m_legacyForwards.insert(entry.clientId, LegacyForward{*mode, *entry.forwardOf});
        if (entry.attachmentId)
            m_legacyAttachmentIds.insert(entry.clientId, *entry.attachmentId);
        // Failed entries are shown again but not sent by themselves.
        if (!entry.failed)
            toDeliver.append(std::move(copy));
    }
    // All rows were stale or already shown, so there is nothing to draw or send.
    if (!restored)
        co_return;
    notify();
    // Copies go out one at a time in the order they were read, each waiting for the answer to the
    // one before. A refused copy does not stop the rest, as the result of deliver is not looked
    // at. The store may go away during any of these waits, so it is tested again in each round.
    for (const Message &copy : std::as_const(toDeliver)) {
        if (!self || m_disposed)
            co_return;
        co_await deliver(copy);
    }
}

} // namespace quillora
