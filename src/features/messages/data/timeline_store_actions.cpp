// Actions on existing messages: the reply target of the next send, editing, deleting and the
// user's reaction. Each changes the store at once where the person must see it and puts things
// back, or reports the server's refusal, when the server does not agree.

#include "features/messages/data/timeline_store.h"

#include "core/async/spawn.h"
#include "core/identity/random_client_id.h"
#include "core/util/trim_unicode.h"
#include "features/messages/data/messages_api.h"
#include "features/messages/domain/message_annotations.h"
#include "features/messages/domain/reaction_catalogue.h"

#include <QPointer>

namespace quillora {

namespace {

// Each action checks its preconditions, changes what is shown, notifies, awaits the server and
// then settles the outcome. Editing and deleting keep the message id in a set while their request
// runs, so a second request for the same message ends at once, and the server's answer enters the
// timeline through adopt. Reactions are shown before the request, and two counters decide whether
// an answer or a rollback still applies. After an await the coroutines test that the store still
// exists and is not disposed before they touch it.
bool isGoneOrTombstone(const Message &message)
{
    return message.isDeleted() || message.content.isTombstone();
}

// Compares position by position, so the same spans in another order count as different.
bool sameMentions(const QList<MentionSpan> &a, const QList<MentionSpan> &b)
{
    // Unequal lengths end here, which keeps b.at(i) in range in the loop.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).userId != b.at(i).userId || a.at(i).start != b.at(i).start
            || a.at(i).end != b.at(i).end)
            return false;
    }
    return true;
}

// One distinct edit of a message: its revision, the new text and the new mentions.
QString editFingerprint(qint64 revision, const QString &text, const QList<MentionSpan> &mentions)
{
    // Revision 7, the text "hi @Ann" and a mention of u1 from 3 to 7 give [7,"hi
    // @Ann",[["u1",3,7]]]. JSON quoting keeps commas or quotes in the text from running into the
    // neighbouring fields.
    Json spans = Json::array();
    for (const MentionSpan &span : mentions)
        spans.push_back(Json::array({toStd(span.userId), span.start, span.end}));
    return toQString(writeCompact(Json::array({revision, toStd(text), spans})));
}

} // namespace

// --- reply target

void TimelineStore::replyTo(const Message &message)
{
    // Choosing the present target again changes nothing, so nobody is notified.
    if ((m_replyingTo && m_replyingTo->id == message.id) || isGoneOrTombstone(message))
        return;
    m_replyingTo = message;
    notify();
}

void TimelineStore::cancelReply()
{
    if (!m_replyingTo)
        return;
    m_replyingTo.reset();
    notify();
}

void TimelineStore::restoreReplyTo(const QString &messageId)
{
    // A target chosen in the meantime wins over the one being restored.
    if (m_replyingTo)
        return;
    // Only a message that is held and not deleted can come back as the target; otherwise the reply
    // is dropped silently.
    const Message *held = m_messages.find(messageId);
    if (!held || isGoneOrTombstone(*held))
        return;
    m_replyingTo = *held;
    notify();
}

// --- edit

bool TimelineStore::canEdit(const Message &message) const
{
    // The current time goes into the rule, so ask at the moment of use instead of keeping an
    // earlier answer.
    return message.canBeEditedBy(currentUserId(), m_clock.now());
}

QString TimelineStore::editIdFor(const QString &messageId, const QString &fingerprint)
{
    QHash<QString, QString> &ids = m_editIds[messageId];
    auto id = ids.find(fingerprint);
    // A repeat of the same edit finds its earlier id and goes out as the same command. Sending
    // "a", then "b", then "a" again without success uses one id for both tries of "a" and another
    // for "b".
    if (id == ids.end())
        id = ids.insert(fingerprint, randomClientId());
    return id.value();
}

// The arguments come by value because the coroutine still needs them after it suspends. An empty
// outcome means there is nothing to report: the call was ignored, the edit was stored, or the
// store went away meanwhile.
QCoro::Task<EditOutcome> TimelineStore::editMessage(Message message, QList<MentionSpan> mentions,
                                                    QString text)
{
    const QString trimmed = trimUnicode(text);
    const auto token = sessionToken();
    if (m_disposed || !token || trimmed.isEmpty())
        co_return EditOutcome{};
    // Text and mentions must both be unchanged to skip the request, since the same words can point
    // at another user.
    if (trimmed == message.content.display() && sameMentions(mentions, mentionsOf(message.content)))
        co_return EditOutcome{};
    const QString id = message.id;
    if (m_editing.contains(id))
        co_return EditOutcome{};
    // From here on, each path that ends with the store alive must reach the common end below, or
    // the message would stay locked against further edits.
    m_editing.insert(id);
    m_messages.touch(id);
    notify();

    const QString editId = editIdFor(id, editFingerprint(message.revision, trimmed, mentions));
    // Mentions are built from the new spans, while the link preview mark is read from the old
    // content, so editing the text keeps a suppressed preview suppressed.
    const std::optional<Json> annotations = withLinkPreviewSuppressed(
        mentionAnnotationsPayload(mentions),
        linkPreviewSuppressedIn(findMember(message.content.data, "annotations")));

    // The pointer turns null if the store is destroyed during the await. alive must test it first,
    // because m_disposed is itself a member of the store.
    QPointer<TimelineStore> self(this);
    const auto alive = [&] { return self && !m_disposed; };
    EditOutcome outcome;
    // An unexpected exception is held here so that the editing mark is cleared before it travels
    // on to the caller.
    std::exception_ptr passOn;
    try {
        const Message updated = co_await m_api.edit({.chatId = m_chatId,
                                                     .messageId = id,
                                                     .editId = editId,
                                                     .expectedRevision = message.revision,
                                                     .text = trimmed,
                                                     .annotations = annotations},
                                                    *token);
        if (!alive())
            co_return EditOutcome{};
        adopt({updated});
        // A stored edit ends all ids kept for this message, including those of failed attempts
        // with other texts.
        m_editIds.remove(id);
        notify();
    } catch (const MessagesEditConflictException &error) {
        // Only a conflict sets the second field. The ids go too, as they belong to an edit of a
        // revision that is no longer current, and the reload fetches the newer state.
        outcome = EditOutcome{error.message(), alive()};
        if (alive()) {
            m_editIds.remove(id);
            spawn(load(), "reload the newest timeline page");
        }
    } catch (const MessagesGoneException &error) {
        outcome = EditOutcome{error.message(), false};
        if (alive()) {
            m_editIds.remove(id);
            spawn(load(), "reload the newest timeline page");
        }
    } catch (const MessagesSessionInvalidException &error) {
        // The command id stays: repeating this edit after the renewal is the same edit.
        outcome = EditOutcome{error.message(), false};
        if (alive() && m_onSessionInvalid)
            m_onSessionInvalid();
    } catch (const MessagesApiException &error) {
        // The command id is kept here as well, so a repeat with the same revision, text and
        // mentions is sent under the same id.
        outcome = EditOutcome{error.message(), false};
    } catch (...) {
        passOn = std::current_exception();
    }
    // Success and failure meet here. The handlers above ran other code, so alive is asked once
    // more.
    if (alive()) {
        m_editing.remove(id);
        m_messages.touch(id);
        notify();
    }
    if (passOn)
        std::rethrow_exception(passOn);
    co_return outcome;
}

// --- delete

QCoro::Task<std::optional<QString>> TimelineStore::deleteMessage(Message message)
{
    const auto token = sessionToken();
    const QString id = message.id;
    // Only a stored message is deleted through the server, and only one request per message runs
    // at a time.
    if (m_disposed || !token || message.delivery != MessageDelivery::Stored
        || m_deleting.contains(id))
        co_return std::nullopt;
    m_deleting.insert(id);
    m_messages.touch(id);
    notify();

    QPointer<TimelineStore> self(this);
    const auto alive = [&] { return self && !m_disposed; };
    std::optional<QString> result;
    std::exception_ptr passOn;
    try {
        const Message deleted = co_await m_api.deleteMessage(m_chatId, id, *token);
        if (!alive())
            co_return std::nullopt;
        // When the answer is marked deleted, adopt also empties its reactions, redacts quotes of
        // it and clears it as reply target.
        adopt({deleted});
        notify();
    } catch (const MessagesGoneException &error) {
        // The refusal text is the result; no value means there is nothing to tell the person.
        result = error.message();
        if (alive())
            spawn(load(), "reload the newest timeline page");
    } catch (const MessagesSessionInvalidException &error) {
        result = error.message();
        if (alive() && m_onSessionInvalid)
            m_onSessionInvalid();
    } catch (const MessagesApiException &error) {
        result = error.message();
    } catch (...) {
        passOn = std::current_exception();
    }
    if (alive()) {
        // adopt has already removed the id after a successful deletion; this covers the refusals.
        m_deleting.remove(id);
        m_messages.touch(id);
        notify();
    }
    if (passOn)
        std::rethrow_exception(passOn);
    co_return result;
}

// --- reactions

bool TimelineStore::canReactTo(const Message &message) const
{
    return message.delivery == MessageDelivery::Stored && !isGoneOrTombstone(message)
        && !message.isSystem();
}

const QStringList &TimelineStore::reactionChoices() const
{
    return m_reactionCatalogue->emojis();
}

QCoro::Task<> TimelineStore::react(QString messageId, QString emoji)
{
    const auto token = sessionToken();
    const Message *held = m_messages.find(messageId);
    if (!token || !held || !canReactTo(*held))
        co_return;
    // A reaction the catalogue no longer allows can still be taken back.
    const bool own = held->reactions && held->reactions->currentUserReaction == emoji;
    if (!m_reactionCatalogue->allows(emoji) && !own)
        co_return;

    const std::optional<MessageReactions> previous = held->reactions;
    const MessageReactions next = previous.value_or(MessageReactions()).toggled(emoji);
    // Both counters are noted before the await. The version rises with each reaction state taken
    // from the server, the request number with each toggle here. After two quick toggles the
    // requests are 1 and 2, so the answer to 1 finds the counter at 2 and is dropped.
    const qint64 baseVersion = m_reactionVersions.value(messageId, 0);
    const qint64 request = ++m_reactionRequests[messageId];
    m_messages.put(held->withReactions(next));
    notify();

    QPointer<TimelineStore> self(this);
    const auto alive = [&] { return self && !m_disposed; };
    try {
        MessageReactions answer;
        // The toggled state chooses the call: a reaction left for the user is set, none means the
        // old one was taken back.
        if (next.currentUserReaction)
            answer = co_await m_api.setReaction(m_chatId, messageId, emoji, *token);
        else
            answer = co_await m_api.clearReaction(m_chatId, messageId, *token);
        if (!alive())
            co_return;
        // Only the answer to the latest toggle, with no reaction event in between, is taken.
        if (m_reactionRequests.value(messageId) != request
            || m_reactionVersions.value(messageId, 0) != baseVersion)
            co_return;
        takeReactions(messageId, answer);
    } catch (const MessagesSessionInvalidException &) {
        if (alive()) {
            restoreReactions(messageId, previous, baseVersion, request);
            if (m_onSessionInvalid)
                m_onSessionInvalid();
        }
    } catch (const MessagesApiException &error) {
        if (alive()) {
            restoreReactions(messageId, previous, baseVersion, request);
            fail(error.message());
        }
    }
}

void TimelineStore::takeReactions(const QString &id, const MessageReactions &reactions)
{
    const Message *held = m_messages.find(id);
    if (!held)
        return;
    m_messages.put(held->withReactions(reactions.over(held->reactions)));
    // Raising the version voids answers and rollbacks that still rest on the older one.
    m_reactionVersions[id] += 1;
    notify();
}

void TimelineStore::restoreReactions(const QString &id,
                                     const std::optional<MessageReactions> &previous,
                                     qint64 baseVersion, qint64 request)
{
    const Message *held = m_messages.find(id);
    // A rollback applies only to the latest toggle with no server state in between. If the base
    // version was 3 and an event made it 4, putting the previous reactions back would overwrite
    // newer data.
    if (!held || m_reactionRequests.value(id) != request
        || m_reactionVersions.value(id, 0) != baseVersion)
        return;
    m_messages.put(held->withReactions(previous));
    notify();
}

} // namespace quillora
