// Live events of the account feed, revocations and the five announcement streams.

#include "features/chats/data/chat_list_store.h"

#include "core/async/spawn.h"
#include "features/chats/data/chats_api.h"

namespace quillora {

namespace {

// These are compared with the whole event type, and onEvent() handles the last one apart from the
// other three.
const QLatin1StringView kUpserted("chat.list_item.upserted");
const QLatin1StringView kRemoved("chat.list_item.removed");
const QLatin1StringView kThreadState("thread.state.updated");
const QLatin1StringView kAccessRevoked("chat.access_revoked");

// Folds an empty string into no value, so callers need only one test for a usable text.
std::optional<QString> nonEmptyText(const Json &object, std::string_view key)
{
    auto text = lenientString(object, key);
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

void ChatListStore::onEvent(const SocketEvent &event)
{
    if (m_disposed)
        return;
    const QString &type = event.type();
    // Handled before the scope and phase checks, so it takes effect even while the list is
    // loading. It bypasses apply(), so neither the seen ids nor the account sequence changes.
    if (type == kAccessRevoked) {
        revoke(event);
        return;
    }
    if (event.scopeType() != QLatin1String("account") && type != kUpserted && type != kRemoved)
        return;
    // Outside the live phase events wait in the buffer, which drainBuffer() applies in sequence
    // order once the catch-up ends.
    if (m_phase == ChatListPhase::live)
        apply(event, true);
    else
        holdBack(event);
}

// `live` is false for replayed feed pages and drained events. These may skip numbers without
// starting another catch-up.
void ChatListStore::apply(const SocketEvent &event, bool live)
{
    const std::optional<QString> id = event.id();
    if (id && m_seenEvents.contains(*id))
        return;
    const std::optional<qint64> sequence = event.sequence();
    const std::optional<qint64> baseline = m_accountSequence;
    // With a baseline of 10, event 11 is the next one, 12 reveals a gap, and 10 or lower is
    // dropped below as already covered.
    const bool gap = sequence && baseline && *sequence > *baseline + 1;
    if (live && sequence && (!baseline || gap)) {
        // Nothing to measure it against, or events were missed: catch up, then apply it.
        holdBack(event);
        // The phase changes before the catch-up starts, so that events arriving meanwhile are
        // buffered instead of being measured against the old baseline.
        m_phase = ChatListPhase::syncing;
        startCatchUp();
        return;
    }
    if (sequence && baseline && *sequence <= *baseline)
        return;

    EventChange change;
    const std::optional<qint64> version = event.version();
    // An event of another version changes no row, yet it still advances the sequence below;
    // otherwise the next event would look like a gap.
    if (!version || *version == 1) {
        const QString &type = event.type();
        if (type == kUpserted)
            change = applyUpsert(event);
        else if (type == kRemoved)
            change = applyRemoval(event);
        else if (type == kThreadState)
            applyThreadState(event);
    }
    if (sequence)
        m_accountSequence = sequence;
    if (id)
        rememberEvent(*id);
    rememberOnDisk(change.upserted, change.removed);
    notify();
}

// An unreadable item, or a chat whose access was revoked, changes nothing. The revocation mark
// holds until a removal event for that chat clears it.
ChatListStore::EventChange ChatListStore::applyUpsert(const SocketEvent &event)
{
    const Json *item = lenientObject(event.data(), "item");
    ChatListItemPtr row = item ? readRow(*item) : nullptr;
    if (!row || m_accessEnded.contains(row->id))
        return {};
    row = withFresherDraft(row);
    const QString chatId = row->id;
    placeRow(row);
    m_held.remove(chatId);
    // Raises the access epoch, so an access check still in flight for this chat discards its
    // answer.
    grant(chatId);
    recordInOverlay(chatId, row);
    return {chatId, std::nullopt};
}

// The first matching case wins: a move to another workspace, a change of the archive, a chat that
// is only held open, then an ordinary ending.
ChatListStore::EventChange ChatListStore::applyRemoval(const SocketEvent &event)
{
    const Json &data = event.data();
    const std::optional<QString> chatId = lenientString(data, "chatId");
    if (!chatId)
        return {};
    const ChatListItemPtr removed = takeRow(*chatId);
    // Threads of this chat may still need its title, which leaves the list with the row.
    keepParentTitle(removed);
    m_accessEnded.remove(*chatId);
    if (const auto workspace = nonEmptyText(data, "replacementWorkspaceId")) {
        announceMove(*chatId, *workspace, removed);
    } else if (lenientBool(data, "refreshArchive") == true) {
        announce([this, id = *chatId] { emit archiveChanged(id); });
    } else if (!removed && m_held.contains(*chatId)) {
        // The held chat stays open until the server answers; confirmRevocation() closes it only
        // when the chat is gone.
        spawn(confirmRevocation(*chatId), "chat list: access check");
    } else {
        // Stored before the check starts, because confirmRevocation() has no row to pass on and
        // explain() needs the title.
        if (removed)
            m_explainHold.insert(*chatId, removed);
        announceEnding(*chatId, false);
    }
    // A null row records a removal, also when the chat was not in the list.
    recordInOverlay(*chatId, nullptr);
    return {std::nullopt, *chatId};
}

// The held copy and the copy among the user's threads are merged separately, since each may carry
// a different state.
void ChatListStore::applyThreadState(const SocketEvent &event)
{
    const Json *object = lenientObject(event.data(), "thread");
    const ChatListItemPtr thread = object ? readRow(*object) : nullptr;
    if (!thread)
        return;
    if (const ChatListItemPtr held = m_held.value(thread->id))
        m_held.insert(thread->id, mergedThread(held, thread));
    putMine(thread);
}

void ChatListStore::revoke(const SocketEvent &event)
{
    const Json &data = event.data();
    const std::optional<QString> chatId = nonEmptyText(data, "chatId");
    if (!chatId)
        return;
    // Keeps load(), loadNextPage() and applyUpsert() from bringing the chat back out of an answer
    // that still contains it.
    m_accessEnded.insert(*chatId);
    m_held.remove(*chatId);
    const ChatListItemPtr removed = takeRow(*chatId);
    // This path does not go through apply(), so it has to save and notify by itself.
    if (removed) {
        recordInOverlay(*chatId, nullptr);
        rememberOnDisk(std::nullopt, *chatId);
        notify();
    }
    if (const auto workspace = nonEmptyText(data, "replacementWorkspaceId")) {
        announceMove(*chatId, *workspace, removed);
        return;
    }
    announceEnding(*chatId, true);
    const std::optional<QString> reason = lenientString(data, "reason");
    if (reason == QLatin1String("left"))
        return; // the user's own doing: nothing to tell
    // A missing or unknown reason falls back to this one.
    ChatDepartureReason departure = ChatDepartureReason::unavailable;
    if (reason == QLatin1String("removed"))
        departure = ChatDepartureReason::removed;
    else if (reason == QLatin1String("chat_deleted"))
        departure = ChatDepartureReason::deleted;
    explain(*chatId, departure, removed);
}

// For a mere suspicion: the chat is closed first and the server is then asked whether access is
// really gone.
void ChatListStore::mayHaveEnded(const QString &chatId)
{
    if (m_disposed)
        return;
    announceEnding(chatId, false);
}

void ChatListStore::announceEnding(const QString &chatId, bool revoked)
{
    announce([this, chatId] { emit chatClosed(chatId); });
    if (revoked)
        announceRevoked(chatId);
    else
        spawn(confirmRevocation(chatId), "chat list: access check");
}

void ChatListStore::announceRevoked(const QString &chatId)
{
    if (m_parentTitles.remove(chatId))
        notify();
    if (m_disposed)
        return;
    // Until grant() clears this mark, further access checks for the chat return at once.
    m_revokedIds.insert(chatId);
    announce([this, chatId] { emit accessRevoked(chatId); });
}

void ChatListStore::announceMove(const QString &chatId, const QString &newWorkspaceId,
                                 const ChatListItemPtr &row)
{
    announce([this, chatId] { emit chatClosed(chatId); });
    // A repeated move event closes the chat again, but the move and its explanation are announced
    // once until grant() clears the mark.
    if (m_movedIds.contains(chatId) || m_disposed)
        return;
    m_movedIds.insert(chatId);
    announce([this, move = ChatMove{chatId, newWorkspaceId}] { emit chatMoved(move); });
    explain(chatId, ChatDepartureReason::moved, row);
}

// Takes the id by value because the coroutine outlives the caller's argument. The answer counts
// only if the session, the access epoch and the revoked mark are unchanged after the wait.
QCoro::Task<> ChatListStore::confirmRevocation(QString chatId)
{
    const auto token = sessionToken();
    if (!token || m_disposed || m_revokedIds.contains(chatId))
        co_return;
    const qint64 access = m_accessEpochs.value(chatId, 0);
    // One check runs per chat and access epoch. If a check started at epoch 2 and grant() raised
    // it to 3, a new check may start beside the old one.
    if (const auto running = m_revocationChecks.constFind(chatId);
        running != m_revocationChecks.cend() && *running == access)
        co_return;
    m_revocationChecks.insert(chatId, access);
    const quint64 generation = m_epoch.current();

    QPointer self(this);
    ChatAccess answer = ChatAccess::unknown;
    try {
        answer = co_await m_api.accessTo(chatId, *token);
    } catch (const ChatsApiException &) {
        answer = ChatAccess::unknown; // unreachable: the chat counts as present
    }
    // The store may be destroyed during the wait, so this test comes before any member is used.
    if (!self)
        co_return;
    const bool dropped = isStale(self, generation) || m_accessEpochs.value(chatId, 0) != access
                         || m_revokedIds.contains(chatId);
    if (!dropped) {
        if (answer == ChatAccess::gone) {
            // Only a chat still held open needs closing here; the other callers have already
            // announced that.
            if (m_held.remove(chatId))
                announce([this, chatId] { emit chatClosed(chatId); });
            announceRevoked(chatId);
            explain(chatId, ChatDepartureReason::unavailable, nullptr);
        } else {
            // The chat simply left the list: nothing to tell.
            m_explainHold.remove(chatId);
        }
    }
    // Removes only this check's own entry: a check from epoch 2 leaves the entry of a newer one at
    // epoch 3 in place.
    if (const auto running = m_revocationChecks.constFind(chatId);
        running != m_revocationChecks.cend() && *running == access)
        m_revocationChecks.remove(chatId);
}

// The stored row is preferred and used up, so it explains one departure only. Without any row, or
// for a direct chat, nothing is announced.
void ChatListStore::explain(const QString &chatId, ChatDepartureReason reason,
                            const ChatListItemPtr &row)
{
    ChatListItemPtr subject = m_explainHold.take(chatId);
    if (!subject)
        subject = row;
    if (!subject || subject->kind == ChatKind::direct || m_disposed)
        return;
    announce([this, departure = ChatDeparture{chatId, subject->title, reason,
                                              subject->hostWorkspaceName()}] {
        emit departures(departure);
    });
}

// Starts a new period of access: raising the epoch outdates running checks, and clearing the marks
// lets a later loss or move be announced again.
void ChatListStore::grant(const QString &chatId)
{
    m_accessEpochs[chatId] += 1;
    m_revokedIds.remove(chatId);
    m_movedIds.remove(chatId);
    m_explainHold.remove(chatId);
}

void ChatListStore::rememberEvent(const QString &id)
{
    m_seenEvents.insert(id);
}

} // namespace quillora
