// Server drafts: the per-chat chain of draft writes, spent drafts that must not come back, and
// the read positions that chat timelines report.

#include "features/chats/data/chat_list_store.h"

#include "core/identity/random_client_id.h"
#include "features/chats/data/chats_api.h"

#include <algorithm>

namespace quillora {

QCoro::Task<std::optional<QString>> ChatListStore::saveDraft(QString chatId,
                                                             std::optional<QString> replyToMessageId,
                                                             QString text)
{
    return queueDraft(std::move(chatId), DraftWrite::save, std::move(replyToMessageId),
                      std::move(text));
}

QCoro::Task<std::optional<QString>> ChatListStore::clearDraft(QString chatId)
{
    return queueDraft(std::move(chatId), DraftWrite::clear, std::nullopt, QString());
}

// Links a write to the end of the chat's chain and returns the task with its outcome. Writes to
// one chat run in order; different chats do not wait for each other.
QCoro::Task<std::optional<QString>> ChatListStore::queueDraft(QString chatId, DraftWrite kind,
                                                              std::optional<QString> replyTo,
                                                              QString text)
{
    // Each write starts when the chat's previous one has ended, whatever its outcome, and
    // computes its early row from the row as it is then.
    std::optional<SharedTask<>> previous;
    if (const auto chain = m_draftWrites.constFind(chatId); chain != m_draftWrites.cend())
        previous = chain->tail;
    // Tasks start at once, so with no previous write the early row is in place before this method
    // returns.
    SharedTask<std::optional<QString>> write(
        chainDraft(chatId, std::move(previous), kind, std::move(replyTo), std::move(text)));
    // The number tells settleDraftChain whether its entry is still the last. If write 1 settles
    // after write 2 was queued, the map holds link 2 and stays; write 2 then removes it.
    const quint64 link = ++m_draftLinks;
    SharedTask<> tail(settleDraftChain(chatId, link, write));
    // A write that ended at once (no session, no row) leaves nothing to wait for.
    if (!tail.isCompleted())
        m_draftWrites.insert(chatId, DraftChain{tail, link});
    // The caller and settleDraftChain both wait for the same write, which is why it is shared.
    return write.task();
}

QCoro::Task<std::optional<QString>> ChatListStore::chainDraft(QString chatId,
                                                              std::optional<SharedTask<>> previous,
                                                              DraftWrite kind,
                                                              std::optional<QString> replyTo,
                                                              QString text)
{
    QPointer self(this);
    // This wait does not throw because of an earlier write: the tail comes from settleDraftChain,
    // which swallows the failure.
    if (previous)
        co_await *previous;
    if (!self || m_disposed)
        co_return std::nullopt;
    co_return co_await writeDraft(chatId, kind, replyTo, text);
}

QCoro::Task<> ChatListStore::settleDraftChain(QString chatId, quint64 link,
                                              SharedTask<std::optional<QString>> write)
{
    QPointer self(this);
    try {
        co_await write;
    } catch (...) {
        // The caller of that write gets its failure; the chain goes on.
    }
    if (!self)
        co_return;
    if (const auto chain = m_draftWrites.constFind(chatId);
        chain != m_draftWrites.cend() && chain->link == link)
        m_draftWrites.remove(chatId);
}

// Waits for the writes queued up to this call; one queued during the wait is not covered.
QCoro::Task<> ChatListStore::draftWritesSettled(QString chatId)
{
    const auto chain = m_draftWrites.constFind(chatId);
    if (chain == m_draftWrites.cend())
        co_return;
    // Copied out of the map, because settling removes the entry while this coroutine still waits
    // on it.
    const SharedTask<> tail = chain->tail;
    co_await tail;
}

QCoro::Task<std::optional<QString>> ChatListStore::writeDraft(QString chatId, DraftWrite kind,
                                                              std::optional<QString> replyTo,
                                                              QString text)
{
    const auto token = sessionToken();
    if (!token)
        co_return sessionExpiredText();
    // Read only now, after the previous write has ended, so the revision sent below is the one
    // that write's adopted answer left.
    const ChatListItemPtr before = byId(chatId);
    if (!before)
        co_return std::nullopt;
    const quint64 generation = m_epoch.current();
    if (kind == DraftWrite::save) {
        ChatDraft draft{before->draftRevision, text, replyTo, m_clock.now()};
        putOwnRow(sharedRow(before->copyWith({.draft = std::move(draft)})));
    } else {
        // Noted before the call, so that a row arriving meanwhile cannot bring the draft back.
        // With revision 4 spent, rows at 4 or lower lose their draft and a row at 5 keeps it.
        noteSpentDraft(chatId, before->draftRevision);
        putOwnRow(sharedRow(before->copyWith({.clearDraft = true})));
    }

    QPointer self(this);
    const QString commandId = randomClientId();
    try {
        ChatListItem answer;
        if (kind == DraftWrite::save)
            answer = co_await m_api.saveDraft(chatId, commandId, before->draftRevision, replyTo,
                                              *token, text);
        else
            answer = co_await m_api.clearDraft(chatId, commandId, before->draftRevision, *token);
        // The answer brings the new draft revision, which the next write in the chain sends as its
        // base.
        if (!isStale(self, generation))
            putIfNotStale(answer);
        co_return std::nullopt;
    } catch (const ChatsSessionInvalidException &) {
        sessionEnded(self, generation, [this, before] { rollBack(before); });
        co_return sessionExpiredText();
    } catch (const ChatsApiException &) {
        // Not reported: the composer keeps the text and a later edit saves again.
        if (!isStale(self, generation))
            rollBack(before);
        co_return std::nullopt;
    }
}

void ChatListStore::noteSpentDraft(const QString &chatId, qint64 revision)
{
    // A chat not yet noted starts at 0, and the maximum keeps a late, older revision from lowering
    // the mark.
    qint64 &spent = m_spentDrafts[chatId];
    spent = std::max(spent, revision);
}

// Returns the same row when there is nothing to strip. A draft at exactly the spent revision
// counts as spent.
ChatListItemPtr ChatListStore::withoutSpentDraft(ChatListItemPtr row) const
{
    const auto spent = m_spentDrafts.constFind(row->id);
    if (spent == m_spentDrafts.cend() || !row->draft || *spent < row->draftRevision)
        return row;
    return sharedRow(row->copyWith({.clearDraft = true}));
}

// Joins an incoming row with the draft the list already has. If the list is at draft revision 6
// and the row at 5, the result takes everything else from the row but the draft and revision of 6.
// On equal revisions the incoming draft is used, unless it is spent.
ChatListItemPtr ChatListStore::withFresherDraft(ChatListItemPtr row) const
{
    const ChatListItemPtr present = listRow(row->id);
    if (!present || present->draftRevision <= row->draftRevision)
        return withoutSpentDraft(std::move(row));
    // A local draft newer than the server's copy stays.
    ChatListItem::Changes changes;
    changes.draftRevision = present->draftRevision;
    // A missing draft at a newer revision means it was cleared, so the incoming draft has to be
    // removed explicitly rather than left alone.
    if (present->draft)
        changes.draft = present->draft;
    else
        changes.clearDraft = true;
    return sharedRow(row->copyWith(changes));
}

void ChatListStore::applyReadState(const ReadState &state)
{
    if (m_disposed)
        return;
    const ChatListItemPtr row = listRow(state.chatId);
    // Read positions only move forward, so a late or repeated report is dropped with its counts. A
    // row without a position counts as -1 and accepts a report at 0.
    if (!row || row->lastReadSequence.value_or(-1) >= state.lastReadSequence)
        return;
    // Not cached: the chat's next upsert carries it.
    placeRow(sharedRow(row->copyWith({.unreadCount = state.unreadCount,
                                      .mentionCount = state.mentionCount,
                                      .lastReadSequence = state.lastReadSequence})));
    notify();
}

} // namespace quillora
