// Following the account's durable outbox: the commit of each delivered message replaces its
// pending copy, and the outbox's publications of changed operations keep the pending and failed
// copies in step with it, also after a restart; plus the person's retry, discard and flush of
// failed sends.

#include "features/messages/data/timeline_store.h"

#include "core/async/spawn.h"
#include "core/util/errors.h"
#include "features/messages/data/message_outbox_runtime.h"
#include "features/messages/data/message_sound_player.h"
#include "features/messages/data/timeline_chat_list_hooks.h"
#include "features/messages/domain/message_annotations.h"
#include "features/messages/domain/message_outbox_payload.h"
#include "features/outbox/data/durable_outbox_store.h"

#include <QPointer>

namespace quillora {

namespace {

const QString kForwardInProgress = QStringLiteral("Пересылается…");

QCoro::Task<> cancelOperation(std::shared_ptr<MessageOutboxRuntime> runtime, QString operationId)
{
    co_await runtime->store().cancel(runtime->partition(), std::move(operationId));
}

std::optional<MessageReply> replyIdOnly(const std::optional<QString> &messageId)
{
    if (!messageId)
        return std::nullopt;
    MessageReply reply;
    reply.messageId = *messageId;
    return reply;
}

// The content of `held` with a failed scan, when it carries one of the `refused` uploads and
// does not show the failure yet; none otherwise.
std::optional<MessageContent> withRefusedScan(const Message &held, const QSet<QString> &refused)
{
    const auto attachment =
        held.content.isAttachment() ? held.content.attachment() : std::nullopt;
    if (!attachment || !refused.contains(attachment->id)
        || attachment->scanStatus == ScanStatus::failed
        || attachment->status == UploadStatus::failed)
        return std::nullopt;
    MessageContent content = held.content;
    content.data["scanStatus"] = "failed";
    return content;
}

bool isOpen(OutboxState state)
{
    return state != OutboxState::Sent && state != OutboxState::Cancelled
        && state != OutboxState::CancelRequested;
}

} // namespace

void TimelineStore::listenToDurableOutbox()
{
    m_subscriptions += connect(m_durableOutbox.get(), &MessageOutboxRuntime::commits, this,
                               &TimelineStore::onCommit, Qt::DirectConnection);
    m_subscriptions += connect(
        m_durableOutbox.get(), &MessageOutboxRuntime::changes, this,
        [this](const OutboxChanges &changes) {
            if (!m_disposed)
                restoreDurableOperations(changes.changed);
        },
        Qt::DirectConnection);
}

void TimelineStore::adoptAttachedDurableOutbox()
{
    if (m_durableOutbox || m_disposed || !m_attachedDurableOutbox)
        return;
    std::shared_ptr<MessageOutboxRuntime> runtime = m_attachedDurableOutbox();
    if (!runtime)
        return;
    // Operations a past run left for this chat show the next time the chat is opened; from here
    // on this store's sends and their commits go through the account's outbox.
    m_durableOutbox = std::move(runtime);
    listenToDurableOutbox();
}

void TimelineStore::onCommit(const MessageOutboxCommit &commit)
{
    if (m_disposed || commit.message.chatId != m_chatId)
        return;
    const QString id = commit.message.id;
    m_operationIds.remove(id);
    m_failures.remove(id);
    m_messages.touch(id);
    adopt({commit.message});
    if (m_chatList)
        m_chatList->onChatActivity();
    if (m_sounds)
        m_sounds->sent(id);
    rememberOnDisk();
    notify();
}

QCoro::Task<> TimelineStore::restoreOutbox()
{
    if (!m_durableOutbox || m_disposed) {
        co_await restoreLegacyOutbox();
        co_return;
    }
    QPointer<TimelineStore> self(this);
    const std::shared_ptr<MessageOutboxRuntime> runtime = m_durableOutbox;
    const QList<DurableOutboxOperation> operations = co_await runtime->pendingForChat(m_chatId);
    if (!self || m_disposed)
        co_return;
    restoreDurableOperations(operations);
    runtime->wake();
}

void TimelineStore::restoreDurableOperations(const QList<DurableOutboxOperation> &operations)
{
    // Files the server refused: their messages show a failed scan. A publication names only what
    // changed, so the refusals are kept: the message's own change may come later, or may have
    // come before.
    QSet<QString> newlyRefused;
    for (const DurableOutboxOperation &operation : operations) {
        if (operation.kind == OutboxKind::Attachment
            && operation.state == OutboxState::PermanentFailure
            && operation.lastFailureCode == QLatin1String("attachment_rejected")
            && operation.resourceId && !m_refusedFiles.contains(*operation.resourceId)) {
            m_refusedFiles.insert(*operation.resourceId);
            newlyRefused.insert(*operation.resourceId);
        }
    }

    bool changed = false;
    QSet<QString> seen;
    for (const DurableOutboxOperation &operation : operations) {
        if (operation.kind != OutboxKind::Message || operation.chatId != m_chatId
            || !isOpen(operation.state))
            continue;
        const std::optional<QString> id =
            operation.resourceId ? operation.resourceId : operation.legacyIdentity;
        if (!id || m_enqueuingOwn.contains(*id))
            continue;
        seen.insert(*id);
        const Message *held = m_messages.find(*id);
        // The server's copy is what the person sees from now on: an operation that has not yet
        // recorded its end never turns it back into a pending or failed copy.
        if (held && held->delivery == MessageDelivery::Stored) {
            m_operationIds.remove(*id);
            m_failures.remove(*id);
            m_messages.touch(*id);
            continue;
        }
        m_operationIds.insert(*id, operation.operationId);
        const bool failed = operation.state == OutboxState::PermanentFailure;
        if (failed && !operation.lastFailureRetryable.value_or(false))
            m_failures.insert(*id, SendFailure{operation.lastFailureMessage, false});
        else
            m_failures.remove(*id);
        m_messages.touch(*id);
        const MessageDelivery delivery = failed ? MessageDelivery::Failed : MessageDelivery::Pending;

        if (!held) {
            if (auto copy = rebuiltCopy(operation, *id, delivery)) {
                m_messages.put(std::move(*copy));
                changed = true;
            }
            continue;
        }
        const std::optional<MessageContent> content = withRefusedScan(*held, m_refusedFiles);
        if (held->delivery == delivery && !content)
            continue;
        m_messages.put(held->copyWith(delivery, content));
        changed = true;
    }
    // Own sends whose upload was refused now, while their own operation did not change.
    if (!newlyRefused.isEmpty()) {
        for (auto own = m_operationIds.cbegin(); own != m_operationIds.cend(); ++own) {
            const Message *held = seen.contains(own.key()) ? nullptr : m_messages.find(own.key());
            if (!held || held->delivery == MessageDelivery::Stored)
                continue;
            if (const auto content = withRefusedScan(*held, newlyRefused)) {
                m_messages.put(held->copyWith(held->delivery, content));
                changed = true;
            }
        }
    }
    if (changed)
        notify();
}

std::optional<Message> TimelineStore::rebuiltCopy(const DurableOutboxOperation &operation,
                                                  const QString &id,
                                                  MessageDelivery delivery) const
{
    std::optional<MessageOutboxPayload> payload;
    try {
        payload = MessageOutboxPayload::decode(operation.payload,
                                               operation.legacyIdentity.has_value());
    } catch (const std::exception &) {
        // A payload that does not read is left out of the timeline.
        return std::nullopt;
    }
    Message copy;
    copy.id = id;
    copy.chatId = m_chatId;
    copy.senderId = currentUserId();
    copy.sender = localSender();
    copy.createdAt = operation.createdAt;
    copy.revision = 0;
    copy.delivery = delivery;
    switch (payload->command) {
    case MessageOutboxCommand::Attachment:
        // The upload tray shows these.
        return std::nullopt;
    case MessageOutboxCommand::Forward:
        copy.content.type = QStringLiteral("text");
        copy.content.data = Json{{"text", toStd(kForwardInProgress)}};
        copy.content.fallback = kForwardInProgress;
        copy.clientId = operation.legacyIdentity;
        break;
    case MessageOutboxCommand::Gif:
        copy.content.type = QStringLiteral("gif");
        copy.content.data = Json{{"provider", toStd(payload->provider.value_or(QString()))},
                                 {"assetId", toStd(payload->assetId.value_or(QString()))}};
        copy.content.fallback = payload->fallback.value_or(QString());
        copy.replyTo = replyIdOnly(payload->replyToMessageId);
        break;
    case MessageOutboxCommand::Snippet:
        if (!payload->snippet)
            return std::nullopt;
        copy.content = MessageContent::fromSnippet(*payload->snippet);
        copy.replyTo = replyIdOnly(payload->replyToMessageId);
        break;
    case MessageOutboxCommand::Create:
        copy.content = MessageContent::text(payload->text.value_or(QString()), payload->annotations);
        copy.replyTo = replyIdOnly(payload->replyToMessageId);
        if (operation.legacyIdentity)
            copy.clientId = id;
        break;
    }
    return copy;
}

bool TimelineStore::canRetry(const Message &message) const
{
    // Of failed copies the outbox never took, only a file can be put into it from its copy.
    if (message.delivery == MessageDelivery::Failed && neverReachedTheOutbox(message)
        && !message.content.isAttachment())
        return false;
    const auto failure = m_failures.constFind(message.id);
    return failure == m_failures.cend() || failure->retryable;
}

bool TimelineStore::neverReachedTheOutbox(const Message &message) const
{
    // A copy with a client id was made for the direct road (before the outbox attached) and
    // is retried there.
    return m_durableOutbox && !message.clientId && !m_operationIds.contains(message.id);
}

std::optional<QString> TimelineStore::failureReason(const Message &message) const
{
    const auto failure = m_failures.constFind(message.id);
    return failure == m_failures.cend() ? std::nullopt : failure->reason;
}

QCoro::Task<bool> TimelineStore::retry(Message message)
{
    if (message.delivery != MessageDelivery::Failed || m_disposed || !canRetry(message))
        co_return false;
    if (neverReachedTheOutbox(message))
        co_return co_await enqueueFailedFile(std::move(message));
    const auto operationId = m_operationIds.constFind(message.id);
    if (!m_durableOutbox || operationId == m_operationIds.cend()) {
        const Message *held = m_messages.find(message.id);
        Message copy = (held ? *held : message).copyWith(MessageDelivery::Pending);
        if (held) {
            m_messages.put(copy);
            notify();
        }
        co_return co_await deliver(std::move(copy));
    }

    QPointer<TimelineStore> self(this);
    const std::shared_ptr<MessageOutboxRuntime> runtime = m_durableOutbox;
    bool refused = false;
    try {
        co_await runtime->store().retry(runtime->partition(), operationId.value());
    } catch (const StateError &) {
        // Missing, not retryable, or a final failure that needs a new operation.
        refused = true;
    }
    if (refused || !self || m_disposed)
        co_return false;
    if (const Message *held = m_messages.find(message.id);
        held && held->delivery != MessageDelivery::Stored) {
        m_messages.put(held->copyWith(MessageDelivery::Pending));
        notify();
    }
    runtime->wake();
    co_return true;
}

QCoro::Task<bool> TimelineStore::enqueueFailedFile(Message message)
{
    const Message *held = m_messages.find(message.id);
    const std::optional<Attachment> attachment =
        held && held->content.isAttachment() ? held->content.attachment() : std::nullopt;
    if (!attachment)
        co_return false;
    AttachmentSendRequest request;
    request.attachment = *attachment;
    if (const std::optional<MessageCaption> caption = held->content.caption()) {
        const Json *annotations = caption->annotations ? &*caption->annotations : nullptr;
        request.caption = caption->text;
        request.mentions = mentionsIn(caption->text, annotations);
        request.linkPreviewSuppressed = linkPreviewSuppressedIn(annotations);
    }
    request.groupId = held->content.groupId();
    request.clientId = held->id;
    request.legacyClientId = held->id;
    const QString id = held->id;
    m_messages.put(held->copyWith(MessageDelivery::Pending));
    notify();
    QPointer<TimelineStore> self(this);
    const bool taken = co_await sendAttachment(std::move(request));
    // Refused before the outbox took it (no session, or the write failed): failed again, not
    // left pending with nothing behind it.
    if (!taken && self && !m_disposed && !m_operationIds.contains(id)) {
        if (const Message *now = m_messages.find(id);
            now && now->delivery == MessageDelivery::Pending)
            markFailed(id);
    }
    co_return taken;
}

void TimelineStore::discard(const Message &message)
{
    const Message *held = m_messages.find(message.id);
    if (!held || held->delivery != MessageDelivery::Failed)
        return;
    const QString clientId = held->clientId.value_or(held->id);
    m_messages.remove(message.id);
    m_failures.remove(message.id);
    m_messages.touch(message.id);
    const std::optional<QString> operationId = m_operationIds.contains(message.id)
        ? std::optional<QString>(m_operationIds.take(message.id))
        : std::nullopt;
    if (m_durableOutbox && operationId)
        spawn(cancelOperation(m_durableOutbox, *operationId), "cancel a discarded send");
    m_legacyForwards.remove(clientId);
    m_legacyAttachmentIds.remove(clientId);
    forgetSend(clientId);
    notify();
}

QCoro::Task<> TimelineStore::flush()
{
    if (m_disposed || m_flushing)
        co_return;
    m_flushing = true;
    QStringList failed;
    for (const Message &message : messages()) {
        if (message.delivery == MessageDelivery::Failed)
            failed << message.id;
    }
    QPointer<TimelineStore> self(this);
    std::exception_ptr passOn;
    try {
        for (const QString &id : std::as_const(failed)) {
            if (!self || m_disposed)
                break;
            const Message *held = m_messages.find(id);
            if (!held)
                continue;
            co_await retry(*held);
            if (!self)
                break;
            // Later sends are not retried past one that still fails.
            const Message *after = m_messages.find(id);
            if (after && after->delivery == MessageDelivery::Failed)
                break;
        }
    } catch (...) {
        passOn = std::current_exception();
    }
    if (self)
        m_flushing = false;
    if (passOn)
        std::rethrow_exception(passOn);
}

} // namespace quillora
