// How one chat event changes the timeline, and how messages from any source merge into it by
// id and revision.

#include "features/messages/data/timeline_store.h"

#include "core/json/json.h"
#include "features/messages/data/message_sound_player.h"

namespace quillora {

namespace {

// An event is offered to the specialised handlers in turn, and whatever none of them recognises is
// read as a message. A handler also claims events it recognises but cannot use, so those never
// reach the message path. Messages from events, actions and direct sends all merge in adopt, which
// matches copies by client id, refuses older revisions and keeps reactions and threads that the
// incoming copy leaves out. Reaction events also raise the version that the reaction requests
// compare, which is how an event beats an answer still on its way.
bool isGone(const Message &message)
{
    return message.isDeleted();
}

std::optional<QString> textMember(const Json &data, std::string_view key)
{
    return lenientString(data, key);
}

} // namespace

void TimelineStore::applyEvent(const ChatEvent &event, bool live)
{
    // The chain stops at the first handler that returns true. True means the type was recognised,
    // not that something changed.
    const bool consumed = applyMembership(event) || applyPin(event) || applyReceipt(event)
        || applyReaction(event) || applyThread(event);
    if (!consumed)
        applyMessage(event, live);
    // Recorded after the handlers have run, and for events without effect too, so the position
    // follows the stream and is remembered only once the change is in the store.
    m_sequence = event.sequence;
    rememberEventId(event.id);
    rememberOnDisk();
}

bool TimelineStore::applyMembership(const ChatEvent &event)
{
    // Stays empty on paths that say nothing about a user; the check at the end compares it with
    // the current user.
    std::optional<QString> userId;
    if (event.type == QLatin1String("member.membership_updated")) {
        const Json *guest = findMember(event.data, "guest");
        userId = textMember(event.data, "userId");
        // Only an explicit false counts. A missing, non-boolean or true guest value ends here,
        // without the standing signal.
        if (!userId || !guest || !guest->is_boolean() || guest->get<bool>())
            return true;
        // A member already known needs no second pass over the messages, but the standing signal
        // below can still go out.
        if (!m_knownMembers.contains(*userId)) {
            m_knownMembers.insert(*userId);
            // The guest mark leaves every message of theirs.
            m_messages.forEach([&](const Message &message) {
                if (message.senderId == *userId)
                    m_messages.touch(message.id);
            });
            notify();
        }
    } else if (event.type == QLatin1String("member.role_changed")) {
        // The user id in whatever form it came.
        userId = scalarAsText(findMember(event.data, "userId"));
    } else {
        return false;
    }
    if (userId && *userId == currentUserId() && !m_disposed)
        emit standingChanged();
    return true;
}

bool TimelineStore::applyPin(const ChatEvent &event)
{
    const bool pinned = event.type == QLatin1String("message.pinned");
    if (!pinned && event.type != QLatin1String("message.unpinned"))
        return false;
    // Other versions are claimed without effect, so they are not mistaken for messages.
    if (event.version != 1)
        return true;
    if (!pinned) {
        const auto messageId = textMember(event.data, "messageId");
        if (!messageId)
            return true;
        // Noted even when no such pin is held, because the list being loaded may still contain it.
        if (m_loadingPins && m_pinsTouched)
            m_pinsTouched->insert(*messageId);
        if (m_pins.remove(*messageId)) {
            m_messages.touch(*messageId);
            notify();
        }
        return true;
    }
    const Json *pinJson = findMember(event.data, "pin");
    std::optional<PinnedMessage> pin;
    try {
        // The pin may sit under "pin" or be the event data itself.
        pin = PinnedMessage::tryFrom(pinJson ? *pinJson : event.data);
    } catch (const std::exception &) {
        // A pin record of the wrong shape is no pin.
    }
    if (!pin)
        return true;
    m_pins.insert(pin->messageId, *pin);
    m_messages.touch(pin->messageId);
    if (m_loadingPins && m_pinsTouched)
        m_pinsTouched->insert(pin->messageId);
    notify();
    return true;
}

bool TimelineStore::applyReceipt(const ChatEvent &event)
{
    const bool read = event.type == QLatin1String("receipt.read");
    if (!read && event.type != QLatin1String("receipt.delivered"))
        return false;
    if (lenientString(event.data, "visibility") == QLatin1String("direct")) {
        // A receipt of one's own other device says nothing about the other side.
        if (scalarAsText(findMember(event.data, "userId")) == currentUserId())
            return true;
        const Json *marker =
            findMember(event.data, read ? "lastReadSequence" : "lastDeliveredSequence");
        // The type is checked before the value is read, so a marker of another kind leaves the
        // peer's position alone.
        if (!marker || !marker->is_number_integer())
            return true;
        const qint64 value = marker->get<qint64>();
        // advancePeer takes the delivered position first and the read one second; no value leaves
        // that side out. A read receipt at 42 calls it with nothing and 42, a delivered one with
        // 42 and nothing.
        if (read)
            advancePeer(std::nullopt, value);
        else
            advancePeer(value, std::nullopt);
        return true;
    }
    // Any other visibility is the aggregate of a group.
    const Json *readTo = findMember(event.data, "lastReadSequence");
    if (readTo && readTo->is_number_integer()) {
        // The first aggregate with a read position makes the markers known, and receiptsChanged is
        // emitted here for that step alone.
        const bool wasKnown = m_peerMarkersKnown;
        m_peerMarkersKnown = true;
        if (!wasKnown && !m_disposed)
            emit receiptsChanged();
        // What was read was also delivered, so one value serves both: 42 gives 42 and 42.
        advancePeer(readTo->get<qint64>(), readTo->get<qint64>());
    }
    // Rises even when the aggregate has no usable read position, so the version still shows that a
    // group receipt came.
    ++m_receiptsVersion;
    notify();
    return true;
}

bool TimelineStore::applyReaction(const ChatEvent &event)
{
    if (event.type != QLatin1String("reaction.updated"))
        return false;
    if (event.version != 1)
        return true;
    const auto messageId = textMember(event.data, "messageId");
    const Json *reactionsJson = findMember(event.data, "reactions");
    if (!messageId || !reactionsJson)
        return true;
    std::optional<MessageReactions> reactions;
    // A record of the wrong shape leaves the optional empty, and the event then ends without
    // effect.
    try {
        reactions = MessageReactions::tryFrom(*reactionsJson);
    } catch (const std::exception &) {
    }
    const Message *held = m_messages.find(*messageId);
    if (!reactions || !held)
        return true;
    m_messages.put(held->withReactions(reactions->over(held->reactions)));
    // A reaction request started before this event sees the changed version and drops its answer
    // or rollback.
    m_reactionVersions[*messageId] += 1;
    notify();
    return true;
}

bool TimelineStore::applyThread(const ChatEvent &event)
{
    // The prefix alone claims the event: a thread type not listed below is consumed and changes
    // nothing.
    if (!event.type.startsWith(QLatin1String("thread.")))
        return false;
    if (event.version != 1)
        return true;
    std::optional<QString> rootId;
    const Json *threadJson = nullptr;
    if (event.type == QLatin1String("thread.summary.updated")) {
        // The summary event names the root beside the thread, the others inside the thread object.
        rootId = textMember(event.data, "rootMessageId");
        threadJson = findMember(event.data, "thread");
    } else if (event.type == QLatin1String("thread.created")
               || event.type == QLatin1String("thread.archived")
               || event.type == QLatin1String("thread.unarchived")) {
        threadJson = findMember(event.data, "thread");
        if (threadJson && threadJson->is_object())
            rootId = textMember(*threadJson, "rootMessageId");
    } else {
        return true;
    }
    std::optional<MessageThread> thread;
    try {
        thread = threadJson ? MessageThread::tryFrom(*threadJson) : std::nullopt;
    } catch (const std::exception &) {
    }
    // Only a root already held gets the summary; an event about any other thread loads nothing.
    const Message *root = rootId ? m_messages.find(*rootId) : nullptr;
    if (!thread || !root)
        return true;
    m_messages.put(root->withThread(thread));
    notify();
    return true;
}

void TimelineStore::applyMessage(const ChatEvent &event, bool live)
{
    std::optional<Message> message;
    try {
        message = event.message();
    } catch (const std::exception &) {
        // A message of the wrong shape is skipped like one that does not read.
    }
    // Messages of other chats end here, before they can touch this timeline.
    if (!message || message->chatId != m_chatId)
        return;
    const bool created = event.type == QLatin1String("message.created");
    // An update of a message outside the loaded window is not materialised.
    if (event.type == QLatin1String("message.updated") && !holdsMessage(*message))
        return;
    if (!created)
        m_freshArrivals.remove(message->id);
    const QString id = message->id;
    const bool fromSomebodyElse = !message->isDeleted() && message->senderId != currentUserId();
    adopt({*message});
    // A sound needs a live creation by somebody else. Events applied with live false, updates,
    // deleted messages and one's own sends stay silent.
    if (live && created && fromSomebodyElse && m_sounds)
        m_sounds->received(id);
}

void TimelineStore::adopt(const QList<Message> &messages)
{
    for (const Message &incoming : messages) {
        // Client ids are settled before the message is looked up. If a pending copy has the id c1
        // and the server's message arrives as m9 with client id c1, the entry c1 is removed, c1 is
        // mapped to m9 and m9 is put below.
        if (incoming.clientId) {
            const QString &clientId = *incoming.clientId;
            const auto earlier = m_serverIdByClientId.constFind(clientId);
            // A client id that pointed to another server id gives up that older entry, so one send
            // is not shown twice.
            if (earlier != m_serverIdByClientId.cend() && earlier.value() != incoming.id)
                m_messages.remove(earlier.value());
            // The pending copy of a send that used the client id as its id.
            if (clientId != incoming.id)
                m_messages.remove(clientId);
            m_serverIdByClientId.insert(clientId, incoming.id);
        }

        // Read in place (not copied): nothing changes the held messages until the put below.
        const Message *held = m_messages.find(incoming.id);
        if (held) {
            // A deleted message is never revived, and an older revision never wins.
            if (isGone(*held) && !isGone(incoming))
                continue;
            // Equal revisions pass, because a copy of the same revision can still bring new
            // reactions or a thread. With 5 held, 4 is dropped while 5 and 6 are merged.
            if (incoming.revision < held->revision)
                continue;
        } else if (!isGone(incoming) && incoming.delivery != MessageDelivery::Pending) {
            // Reached only by messages not held before, so merging a newer revision does not mark
            // it as newly arrived.
            addFreshArrival(incoming.id);
        }

        Message merged = incoming;
        if (isGone(incoming)) {
            // A deletion clears the reactions whatever the incoming or the held copy carries.
            merged.reactions = MessageReactions();
        } else if (incoming.reactions) {
            merged.reactions = incoming.reactions->over(held ? held->reactions : std::nullopt);
        } else {
            // A copy without reactions says nothing about them, so the held ones stay.
            merged.reactions = held ? held->reactions : std::nullopt;
        }
        // A page that leaves thread data out never loses a known thread summary.
        const bool saysThread = incoming.thread || (incoming.source() && incoming.source()->contains("thread"));
        // A thread key that is present but yields no thread counts as a statement and clears the
        // summary; only a missing key keeps the held one.
        if (!saysThread && held && held->thread)
            merged = merged.withThread(held->thread);

        // The id and the deleted state are taken now, because merged is moved into the list below.
        // held must not be used after that put either.
        const QString id = merged.id;
        const bool gone = isGone(merged);
        if (merged.sequence)
            m_operationIds.remove(id);
        m_messages.put(std::move(merged));
        if (gone) {
            // A deletion reaches beyond the message itself: quotes of it, a reply being written to
            // it and a running delete mark all have to follow.
            redactQuotesOf(id);
            if (m_replyingTo && m_replyingTo->id == id)
                m_replyingTo.reset();
            m_deleting.remove(id);
        }
    }
}

bool TimelineStore::holdsMessage(const Message &message) const
{
    // Being held under its own id is the plain case. A client id counts too, so the update of a
    // message known so far only by its send is let through to adopt.
    if (m_messages.contains(message.id))
        return true;
    return message.clientId
        && (m_messages.contains(*message.clientId)
            || m_serverIdByClientId.contains(*message.clientId));
}

void TimelineStore::redactQuotesOf(const QString &id)
{
    // Quoting messages are collected first and changed afterwards, because put alters the list
    // that forEach is walking. Quotes already redacted are left out, so a repeated deletion puts
    // nothing.
    QList<Message> quoting;
    m_messages.forEach([&](const Message &message) {
        if (message.replyTo && message.replyTo->messageId == id
            && message.replyTo->contentType != QLatin1String("tombstone"))
            quoting.append(message);
    });
    for (const Message &message : std::as_const(quoting))
        m_messages.put(message.withDeletedReply());
}

} // namespace quillora
