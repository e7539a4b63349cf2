// Sending: every own message starts as a pending copy shown at once. With the account's durable
// outbox the send is an outbox operation whose client-chosen id (a version-7 UUID) is the copy's
// id, the request's message id and the server message's id; the copy appears once the operation
// is written, so a refused write never shows a message that will not be sent. Without the outbox
// the copy goes straight to the server (timeline_store_direct_send.cpp).

#include "features/messages/data/timeline_store.h"

#include "core/async/spawn.h"
#include "core/diagnostics/diagnostic_record.h"
#include "core/identity/random_client_id.h"
#include "core/identity/uuid_v7_generator.h"
#include "core/util/exception_type_name.h"
#include "core/util/trim_unicode.h"
#include "features/messages/data/message_outbox_runtime.h"
#include "features/messages/domain/message_annotations.h"
#include "features/messages/domain/message_outbox_payload.h"

#include <QPointer>
#include <QScopeGuard>

namespace quillora {

namespace {

std::optional<QString> idOf(const std::optional<Message> &message)
{
    return message ? std::optional<QString>(message->id) : std::nullopt;
}

} // namespace

// forward calls this and then tests m_durableOutbox again with no suspension in between, so the
// kind of id and the chosen route agree.
QString TimelineStore::newClientId() const
{
    return m_durableOutbox ? newUuidV7() : randomClientId();
}

// Gives none when the user id is empty or the name is unknown or blank. A pending copy is still
// made then, as the user id is passed to it separately.
std::optional<MessageSender> TimelineStore::localSender() const
{
    const QString userId = currentUserId();
    const auto name = m_nameOf ? m_nameOf(userId) : std::nullopt;
    if (!name || userId.isEmpty())
        return std::nullopt;
    const QString trimmed = trimUnicode(*name);
    if (trimmed.isEmpty())
        return std::nullopt;
    MessageSender sender;
    sender.id = userId;
    sender.displayName = trimmed;
    return sender;
}

// A snapshot of the target as it is now: its id, type and preview text, and the sender's name if
// one is known. No target gives no reference.
std::optional<MessageReply> TimelineStore::replyReferenceTo(const std::optional<Message> &target) const
{
    if (!target)
        return std::nullopt;
    MessageReply reply;
    reply.messageId = target->id;
    reply.senderName = m_nameOf ? m_nameOf(target->senderId) : std::nullopt;
    reply.contentType = target->content.type;
    reply.preview = target->content.display();
    return reply;
}

// Hands the reply target over and clears it, so that one choice of a message to reply to serves
// one send. send, sendGif and sendSnippet call it only after their checks, and a rejected call
// leaves the choice in place.
std::optional<Message> TimelineStore::takeReplyTarget()
{
    std::optional<Message> target = std::move(m_replyingTo);
    // Needed after the move: a moved-from optional still counts as holding a value.
    m_replyingTo.reset();
    return target;
}

// Ties the copy to its outbox operation and puts it into the list. Afterwards m_operationIds
// contains the id only if the pending copy was put, which showOwn relies on.
void TimelineStore::holdOwn(const QString &id, Message copy, const QString &operationId)
{
    // The server's copy may have come back while the operation was being written (the pump's
    // timer can deliver it first): it is never turned back into a pending copy.
    if (const Message *held = m_messages.find(id);
        held && held->delivery == MessageDelivery::Stored) {
        m_operationIds.remove(id);
        m_messages.touch(id);
        return;
    }
    m_operationIds.insert(id, operationId);
    m_messages.touch(id);
    m_messages.put(std::move(copy));
}

void TimelineStore::showOwn(const QString &id, Message copy, const QString &operationId)
{
    holdOwn(id, std::move(copy), operationId);
    // Missing here means that holdOwn found the server's copy already stored, so no fresh arrival
    // is added for it.
    if (m_operationIds.contains(id))
        addFreshArrival(id);
    notify();
}

void TimelineStore::reportWriteRefused(const std::exception_ptr &failure)
{
    // The type of the failure and the database's result code only: no text of the message.
    spawn(DiagnosticRecord::write(QStringLiteral("outbox.write_refused"),
                                  {{QStringLiteral("error"), exceptionTypeName(failure)},
                                   {QStringLiteral("sqlite"), factValue(sqliteCodeOf(failure))}},
                                  m_clock),
          "write a diagnostics record");
}

// The arguments are taken by value because they are used after the suspension, when the caller's
// own objects may be gone. False means that no copy was shown through the outbox or that the
// direct send reported no success.
QCoro::Task<bool> TimelineStore::send(QString text, QString clientId, QList<MentionSpan> mentions,
                                      bool linkPreviewSuppressed)
{
    const QString trimmed = trimUnicode(text);
    if (trimmed.isEmpty() || m_disposed || !sessionToken())
        co_return false;
    const std::optional<Message> target = takeReplyTarget();
    // Built before the write, so the copy shows the target as it was when the person sent the
    // text.
    const std::optional<MessageReply> reply = replyReferenceTo(target);
    const std::optional<Json> localAnnotations =
        withLinkPreviewSuppressed(mentionAnnotationsLocal(mentions), linkPreviewSuppressed);

    if (!m_durableOutbox) {
        Message copy = Message::pending(localAnnotations, m_chatId, clientId, m_clock.now(), reply,
                                        localSender(), currentUserId(), trimmed);
        co_return co_await sendDirect(std::move(copy));
    }

    const MessageOutboxPayload payload = MessageOutboxPayload::ofText(
        trimmed,
        withLinkPreviewSuppressed(mentionAnnotationsPayload(mentions), linkPreviewSuppressed),
        idOf(target));
    QPointer<TimelineStore> self(this);
    // This own reference keeps the runtime alive through the write, even if the store is destroyed
    // or lets go of it in the meantime.
    const std::shared_ptr<MessageOutboxRuntime> runtime = m_durableOutbox;
    std::optional<DurableOutboxOperation> operation;
    std::exception_ptr refused;
    // The id stays in this set only while the write is in progress.
    m_enqueuingOwn.insert(clientId);
    try {
        operation = co_await runtime->enqueue(m_chatId, clientId, m_clock.now(), payload);
    } catch (...) {
        // Holding the failure instead of leaving at once lets the removal of the id below serve
        // both outcomes.
        refused = std::current_exception();
    }
    if (self)
        m_enqueuingOwn.remove(clientId);
    if (refused) {
        reportWriteRefused(refused);
        if (self && !m_disposed) {
            // No copy was shown, so the target taken above is put back and the text can be sent
            // again as the same reply.
            m_replyingTo = target;
            notify();
        }
        co_return false;
    }
    // The operation is already written at this point. False here says only that this store could
    // not show it, not that the write failed.
    if (!self || m_disposed)
        co_return false;
    // Uses the time recorded in the operation, so the copy and the queued send carry the same
    // moment.
    Message copy = Message::pendingCanonical(
        m_chatId, operation->createdAt, clientId, reply, localSender(), currentUserId(),
        {.annotations = localAnnotations, .text = trimmed});
    showOwn(clientId, std::move(copy), operation->operationId);
    // Woken after the copy is in the list, so that the usual order is copy first, then the
    // server's answer; holdOwn handles the reverse.
    runtime->wakeAfterEnqueue(m_chatId);
    co_return true;
}

// Shows the message before sendAttachment is called for it. The returned id must come back as the
// clientId of that request, since sendAttachment uses it to find the copy. The reply target is
// used up here, and no operation exists yet.
QString TimelineStore::beginAttachmentSend(const Attachment &attachment, const QString &caption,
                                           const QList<MentionSpan> &mentions,
                                           const std::optional<QString> &groupId,
                                           bool linkPreviewSuppressed, const QString &clientId)
{
    // The tray takes the account's queue under the same rule, so a queued upload's message
    // waits for it in the same outbox.
    adoptAttachedDurableOutbox();
    // The id passed in is used only without the outbox; with it the message gets a new one, so
    // callers must go on with the returned id.
    const QString id = m_durableOutbox ? newUuidV7() : clientId;
    const std::optional<MessageReply> reply = replyReferenceTo(takeReplyTarget());
    const std::optional<Json> annotations =
        withLinkPreviewSuppressed(mentionAnnotationsLocal(mentions), linkPreviewSuppressed);
    Message copy = m_durableOutbox
        ? Message::pendingCanonical(m_chatId, m_clock.now(), id, reply, localSender(),
                                    currentUserId(),
                                    {.annotations = annotations,
                                     .attachment = attachment,
                                     .groupId = groupId,
                                     .text = caption})
        : Message::pending(annotations, m_chatId, id, m_clock.now(), reply, localSender(),
                           currentUserId(), caption, attachment, groupId);
    m_messages.put(std::move(copy));
    notify();
    return id;
}

QCoro::Task<bool> TimelineStore::sendAttachment(AttachmentSendRequest request)
{
    if (m_disposed || !sessionToken())
        co_return false;
    std::optional<MessageReply> reply;
    std::optional<Instant> shownAt;
    // A copy already on screen settles the reply. The current reply target is left alone in that
    // case, as the person may have chosen it for the next message. Both values are copied out
    // because the shown copy may be removed below.
    if (const Message *shown = request.clientId ? m_messages.find(*request.clientId) : nullptr) {
        reply = shown->replyTo;
        shownAt = shown->createdAt;
    } else {
        reply = replyReferenceTo(takeReplyTarget());
    }
    const std::optional<Json> localAnnotations = withLinkPreviewSuppressed(
        mentionAnnotationsLocal(request.mentions), request.linkPreviewSuppressed);

    if (!m_durableOutbox) {
        // A copy shown under another id than the upload's gives way to the one that is sent.
        if (request.clientId && *request.clientId != request.legacyClientId)
            m_messages.remove(*request.clientId);
        // The time of the copy shown earlier is kept, so the message does not take a later time
        // once its upload has finished.
        Message copy = Message::pending(localAnnotations, m_chatId, request.legacyClientId,
                                        shownAt.value_or(m_clock.now()), reply, localSender(),
                                        currentUserId(), request.caption, request.attachment,
                                        request.groupId);
        // Noted before the direct send starts, so the entry is there from its first step.
        m_legacyAttachmentIds.insert(request.legacyClientId, request.attachment.id);
        co_return co_await sendDirect(std::move(copy));
    }

    const QString clientId = request.clientId.value_or(newUuidV7());
    QPointer<TimelineStore> self(this);
    const std::shared_ptr<MessageOutboxRuntime> runtime = m_durableOutbox;
    try {
        const QString caption = trimUnicode(request.caption);
        // A caption of spaces alone counts as none, and the payload then carries no annotations
        // either, because there is no text for them to refer to.
        const bool captioned = !caption.isEmpty();
        const MessageOutboxPayload payload = MessageOutboxPayload::ofAttachment(
            request.attachment.id, MessageContent::fromAttachment(request.attachment).type,
            captioned ? std::optional<QString>(caption) : std::nullopt,
            captioned ? withLinkPreviewSuppressed(mentionAnnotationsPayload(request.mentions),
                                                  request.linkPreviewSuppressed)
                      : std::nullopt,
            request.groupId,
            reply ? std::optional<QString>(reply->messageId) : std::nullopt);
        // The operation given as a dependency has to finish before this one, so a message does not
        // overtake its own upload.
        const QStringList dependencies =
            request.dependency ? QStringList{*request.dependency} : QStringList();
        const DurableOutboxOperation operation =
            co_await runtime->enqueue(m_chatId, clientId, m_clock.now(), payload, dependencies);
        if (!self || m_disposed)
            co_return false;
        Message copy = Message::pendingCanonical(m_chatId, operation.createdAt, clientId, reply,
                                                 localSender(), currentUserId(),
                                                 {.annotations = localAnnotations,
                                                  .attachment = request.attachment,
                                                  .groupId = request.groupId,
                                                  .text = request.caption});
        // Uses holdOwn and not showOwn: the copy may have been on screen since
        // beginAttachmentSend, and no fresh arrival is added for it.
        holdOwn(clientId, std::move(copy), operation.operationId);
        notify();
        runtime->wakeAfterEnqueue(m_chatId);
        co_return true;
    } catch (...) {
    }
    // Reached only after an exception. The copy shown earlier is marked as failed under the same
    // id instead of being left pending.
    if (self && !m_disposed)
        markFailed(clientId);
    co_return false;
}

// Takes the account's outbox first if one is attached, because a GIF goes only through it: without
// an outbox, or with an empty provider or asset id, the answer is false and the reply target
// stays.
QCoro::Task<bool> TimelineStore::sendGif(QString assetId, QString fallback, QString provider)
{
    adoptAttachedDurableOutbox();
    if (m_disposed || !sessionToken() || !m_durableOutbox || provider.isEmpty()
        || assetId.isEmpty())
        co_return false;
    const std::optional<Message> target = takeReplyTarget();
    const QString id = newUuidV7();
    const MessageContent content = MessageContent::gifSelection(assetId, fallback, provider);
    const MessageOutboxPayload payload =
        MessageOutboxPayload::ofGif(provider, assetId, fallback, idOf(target));
    co_return co_await enqueueAndShow(id, payload, content, target);
}

// Goes only through the outbox, like sendGif. Title and source must hold more than spaces and the
// title must fit; these checks come before the reply target is taken.
QCoro::Task<bool> TimelineStore::sendSnippet(CodeSnippet snippet)
{
    adoptAttachedDurableOutbox();
    if (m_disposed || !sessionToken() || !m_durableOutbox || trimUnicode(snippet.title).isEmpty()
        || trimUnicode(snippet.source).isEmpty() || !MessageContent::snippetTitleFits(snippet.title))
        co_return false;
    const std::optional<Message> target = takeReplyTarget();
    const QString id = newUuidV7();
    const MessageContent content = MessageContent::fromSnippet(snippet);
    CodeSnippet normalised;
    // Title and language are read back from the content built for the copy, so the request carries
    // the same values that the person sees. The source goes out as it was given.
    normalised.title = lenientString(content.data, "title").value_or(QString());
    normalised.language = lenientString(content.data, "language").value_or(QString());
    normalised.source = snippet.source;
    const MessageOutboxPayload payload = MessageOutboxPayload::ofSnippet(normalised, idOf(target));
    co_return co_await enqueueAndShow(id, payload, content, target);
}

// The shared second half of sendGif and sendSnippet: write the operation, show the copy, wake the
// runtime. A failed write is not caught here, so its exception reaches the caller and no copy
// appears.
QCoro::Task<bool> TimelineStore::enqueueAndShow(QString id, MessageOutboxPayload payload,
                                                MessageContent content,
                                                std::optional<Message> target)
{
    QPointer<TimelineStore> self(this);
    const std::shared_ptr<MessageOutboxRuntime> runtime = m_durableOutbox;
    m_enqueuingOwn.insert(id);
    // Runs however the coroutine ends, by return or by exception, so the id cannot stay behind in
    // the set. It checks self because the store may be destroyed during the write.
    const auto written = qScopeGuard([self, id] {
        if (self)
            self->m_enqueuingOwn.remove(id);
    });
    const DurableOutboxOperation operation =
        co_await runtime->enqueue(m_chatId, id, m_clock.now(), std::move(payload));
    if (!self || m_disposed)
        co_return false;
    showOwn(id,
            Message::pendingCanonical(m_chatId, operation.createdAt, id, replyReferenceTo(target),
                                      localSender(), currentUserId(), {.content = content}),
            operation.operationId);
    runtime->wakeAfterEnqueue(m_chatId);
    co_return true;
}

// Sends another message's content into this chat. Deleted messages and tombstones are refused, as
// they have no content to pass on.
QCoro::Task<bool> TimelineStore::forward(Message source, ForwardMode mode)
{
    if (m_disposed || !sessionToken() || source.isDeleted() || source.content.isTombstone())
        co_return false;
    const QString id = newClientId();
    Message copy;
    copy.id = id;
    // Only a copy for the direct route carries a client id of its own; with the outbox the message
    // id does that work.
    if (!m_durableOutbox)
        copy.clientId = id;
    copy.chatId = m_chatId;
    copy.senderId = currentUserId();
    copy.sender = localSender();
    copy.createdAt = m_clock.now();
    copy.content = source.content;
    copy.revision = 0;
    // A plain copy gets no mark and looks like a message of one's own. The attributed mode adds
    // the original sender's name if it is known; any other mode is marked without a name.
    if (mode != ForwardMode::Copy) {
        MessageForward mark;
        mark.mode = mode;
        if (mode == ForwardMode::Attributed && m_nameOf)
            mark.originalSenderName = m_nameOf(source.senderId);
        copy.forward = mark;
    }
    copy.delivery = MessageDelivery::Pending;

    if (!m_durableOutbox) {
        // The copy does not name the message it came from, so the source id and mode are kept
        // beside it, before the send starts.
        m_legacyForwards.insert(id, LegacyForward{mode, source.id});
        QPointer<TimelineStore> self(this);
        const bool delivered = co_await sendDirect(copy);
        // A failed attempt keeps its copy for a retry: the forward was still handed over.
        co_return delivered || (self && !m_disposed && m_messages.contains(id));
    }

    QPointer<TimelineStore> self(this);
    const std::shared_ptr<MessageOutboxRuntime> runtime = m_durableOutbox;
    // The request names the source message and the mode; the content set above serves the local
    // copy. Both use the same creation time.
    const DurableOutboxOperation operation = co_await runtime->enqueue(
        m_chatId, id, copy.createdAt, MessageOutboxPayload::ofForward(source.id, mode));
    if (!self || m_disposed)
        co_return false;
    holdOwn(id, std::move(copy), operation.operationId);
    notify();
    runtime->wakeAfterEnqueue(m_chatId);
    co_return true;
}

void TimelineStore::markSendFailed(const QString &messageId)
{
    markFailed(messageId);
}

} // namespace quillora
