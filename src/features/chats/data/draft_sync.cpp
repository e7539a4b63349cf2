/*
 * Compares the composer with the last synced text and reply to tell unsaved edits from echoes of
 * its own writes. An edit arms the timer and save() writes through the chat-list store; a change
 * in that store comes back through serverSaid(). Around a send, sending() starts a snapshot of the
 * server draft, and sent() or retried() spends it only if the draft is still the same. Running
 * sends and parked spends are counted, so a disposed object closes when both reach zero.
 */
#include "features/chats/data/draft_sync.h"

#include "core/async/spawn.h"
#include "core/util/text_editing_model.h"
#include "core/util/trim_unicode.h"
#include "features/chats/data/chat_list_store.h"
#include "features/messages/data/timeline_store.h"

namespace quillora {

DraftSync::DraftSync(TextEditingModel &composer, QString chatId, ChatListStore &chats,
                     TimelineStore *timeline, ReplyTarget replyTarget, RestoreReply restoreReply,
                     Clock &clock, Restore restore, QObject *parent)
    : QObject(parent),
      m_composer(&composer),
      m_chatId(std::move(chatId)),
      m_chats(&chats),
      m_replyTarget(std::move(replyTarget)),
      m_restoreReply(std::move(restoreReply)),
      m_clock(clock)
{
    // Before the connections, so that filling the composer is not heard as a local edit. The call
    // needs "this->" because the parameter hides the method.
    this->restore(restore);
    m_subscriptions += connect(&composer, &TextEditingModel::changed, this,
                               &DraftSync::changedLocally, Qt::DirectConnection);
    m_subscriptions += connect(&chats, &ChatListStore::changed, this, &DraftSync::serverSaid,
                               Qt::DirectConnection);
    if (timeline)
        m_subscriptions += connect(timeline, &TimelineStore::changed, this,
                                   &DraftSync::changedLocally, Qt::DirectConnection);
}

DraftSync::~DraftSync() = default;

// --- reading the parts

QString DraftSync::composerText() const
{
    return m_composer ? m_composer->text() : QString();
}

std::optional<QString> DraftSync::currentReply() const
{
    return m_replyTarget ? m_replyTarget() : std::nullopt;
}

DraftMark DraftSync::markNow() const
{
    const ChatListItemPtr row = m_chats ? m_chats->byId(m_chatId) : nullptr;
    DraftMark mark;
    if (!row)
        return mark;
    mark.revision = row->draftRevision;
    if (row->draft) {
        mark.reply = row->draft->replyToMessageId;
        mark.text = trimUnicode(row->draft->text);
    }
    return mark;
}

// --- restore, edits and saves

void DraftSync::restore(Restore restore)
{
    const ChatListItemPtr row = m_chats->byId(m_chatId);
    if (!row || !row->draft)
        return;
    const ChatDraft &draft = *row->draft;
    // Recorded even with Restore::no, so a composer that differs from the server draft counts as
    // dirty.
    m_syncedText = draft.text;
    m_syncedReply = draft.replyToMessageId;
    if (restore == Restore::no)
        return;
    // A composer that still holds the text of an earlier visit keeps it.
    if (m_composer && m_composer->isEmpty() && !draft.text.isEmpty())
        m_composer->setText(draft.text);
    if (draft.replyToMessageId && m_restoreReply)
        m_restoreReply(*draft.replyToMessageId);
}

void DraftSync::changedLocally()
{
    if (m_closed)
        return;
    const std::optional<QString> reply = currentReply();
    // After a send of a reply to m1, an empty composer with target m1 or none is still the send's
    // doing; any text, or a new target m2, is an edit.
    if (m_awaitingOutcome
        && (!composerText().isEmpty() || (reply && reply != m_replyAtSend)))
        m_awaitingOutcome = false; // the user is writing again
    if (!dirty() || isSending())
        return;
    restartSaveTimer();
}

bool DraftSync::dirty() const
{
    const std::optional<QString> reply = currentReply();
    const QString text = composerText();
    // Emptied by the send, not by the user.
    if (m_awaitingOutcome && text.isEmpty() && (!reply || reply == m_replyAtSend))
        return false;
    return text != m_syncedText || reply != m_syncedReply;
}

void DraftSync::restartSaveTimer()
{
    m_timer = m_clock.singleShot(kSaveDelay, this, [this] { save(); });
    m_timerRecorded = true;
}

void DraftSync::cancelSaveTimer()
{
    m_timer.cancel();
    m_timerRecorded = false;
}

// With two sends running, the end of the first can arm the timer; if it fires before the second
// ends, nothing is written and the second's end checks the composer again.
void DraftSync::save()
{
    // The fired timer stays recorded: server changes are not taken over until a send, a spend
    // or dispose clears it.
    if (isSending() || !m_chats)
        return;
    // Synced first, so the store's notification of this write is recognised as our own.
    m_syncedText = composerText();
    m_syncedReply = currentReply();
    spawn(m_chats->saveDraft(m_chatId, m_syncedReply, m_syncedText), "draft sync: save");
}

void DraftSync::serverSaid()
{
    if (m_closed || isSending() || m_timerRecorded || m_awaitingOutcome)
        return;
    const ChatListItemPtr row = m_chats ? m_chats->byId(m_chatId) : nullptr;
    const QString serverText = row && row->draft ? row->draft->text : QString();
    const qint64 revision = row ? row->draftRevision : 0;
    // After revision 5 is spent, a late text at revision 5 is ignored and one at revision 6 can be
    // taken over; an empty text passes at any revision.
    if (revision <= m_spentRevision && !serverText.isEmpty())
        return; // a spent draft is never revived
    const QString text = composerText();
    if (serverText == m_syncedText || serverText == text) {
        m_syncedText = serverText;
        return;
    }
    if (!text.isEmpty() && text != m_syncedText)
        return; // unsaved edits win
    // Synced text first, since setText() can come straight back through changedLocally(), where
    // the new text would otherwise count as an unsaved edit.
    m_syncedText = serverText;
    m_syncedReply = row && row->draft ? row->draft->replyToMessageId : std::nullopt;
    if (m_composer)
        m_composer->setText(serverText);
}

// --- sends

void DraftSync::sending(const QString &clientId, const QString &text,
                        const std::optional<QString> &replyTo)
{
    if (m_closed)
        return;
    cancelSaveTimer();
    m_sending.insert(clientId);
    m_awaitingOutcome = true;
    m_replyAtSend = replyTo;
    m_snapshots.insert(clientId, Snapshot(takeSnapshot(clientId, trimUnicode(text), replyTo)));
    // With a ninth snapshot the oldest goes; should that send succeed later, spend() gets no
    // snapshot and returns.
    while (static_cast<qsizetype>(m_snapshots.size()) > kSnapshotLimit)
        m_snapshots.remove(m_snapshots.begin()->first);
    // A failed send keeps its claim, since its retry may still spend the draft; a claim whose send
    // is neither running nor failed is dropped.
    for (auto it = m_claims.begin(); it != m_claims.end();) {
        if (!m_sending.contains(it.value()) && !m_failed.contains(it.value()))
            it = m_claims.erase(it);
        else
            ++it;
    }
}

// Parameters are taken by value because the coroutine can go on after sending() has returned.
QCoro::Task<std::optional<DraftMark>> DraftSync::takeSnapshot(QString clientId, QString text,
                                                              std::optional<QString> replyTo)
{
    QPointer self(this);
    // A save still on its way is part of what the send consumed.
    if (m_chats)
        co_await m_chats->draftWritesSettled(m_chatId);
    if (!self || m_closed)
        co_return std::nullopt;
    const DraftMark mark = markNow();
    if (mark.revision == 0 && mark.text.isEmpty() && !mark.reply)
        co_return std::nullopt;
    // If "hel" was saved and "hello" is sent before the next save, the server's "hel" still
    // matches the synced text and is consumed. A draft "other" that was not taken over matches
    // neither and is left alone.
    const bool synced = mark.text == trimUnicode(m_syncedText) && mark.reply == m_syncedReply;
    if (!synced && !(mark.text == text && mark.reply == replyTo))
        co_return std::nullopt; // neither what we saved nor what is being sent
    // Two quick sends can both find revision 4: the first claims it and the second gets no mark.
    if (const auto claim = m_claims.constFind(mark.revision);
        claim != m_claims.cend() && *claim != clientId
        && (m_sending.contains(*claim) || m_failed.contains(*claim)))
        co_return std::nullopt; // another live send consumed this revision first
    m_claims.insert(mark.revision, clientId);
    co_return mark;
}

std::optional<DraftSync::Snapshot> DraftSync::takeSnapshotOf(const QString &clientId)
{
    return m_snapshots.take(clientId);
}

void DraftSync::sent(const QString &clientId)
{
    if (m_closed)
        return;
    m_sending.remove(clientId);
    m_failed.remove(clientId);
    std::optional<Snapshot> snapshot = takeSnapshotOf(clientId);
    if (composerText().isEmpty() && !currentReply()) {
        park(spend(std::move(snapshot)));
        return;
    }
    // The user has typed something new meanwhile: save that instead.
    if (!m_disposing)
        restartSaveTimer();
    closeWhenSettled();
}

void DraftSync::sendFailed(const QString &clientId)
{
    if (m_closed)
        return;
    m_sending.remove(clientId);
    // The snapshot stays for retried(). While the composer is still empty from the send, dirty()
    // says no, so the server draft is not overwritten with nothing.
    m_failed.insert(clientId);
    if (!m_disposing && dirty())
        restartSaveTimer();
    closeWhenSettled();
}

void DraftSync::retried(const QString &clientId)
{
    if (m_closed)
        return;
    m_failed.remove(clientId);
    park(spend(takeSnapshotOf(clientId)));
}

QCoro::Task<> DraftSync::spend(std::optional<Snapshot> snapshot)
{
    if (!snapshot)
        co_return;
    QPointer self(this);
    const std::optional<DraftMark> mark = co_await *snapshot;
    if (!self || m_closed || !mark || (mark->text.isEmpty() && !mark->reply))
        co_return;
    if (markNow() != *mark)
        co_return; // the server draft changed since the send took it
    // The local state is emptied before clearDraft(), so the store's notification of the cleared
    // draft finds an empty synced text and leaves the composer alone.
    m_awaitingOutcome = false;
    cancelSaveTimer();
    m_syncedText.clear();
    m_syncedReply.reset();
    // Spends may finish out of order: after 7, a late 5 leaves 7.
    m_spentRevision = std::max(m_spentRevision, mark->revision);
    if (m_chats)
        spawn(m_chats->clearDraft(m_chatId), "draft sync: spend");
}

void DraftSync::park(QCoro::Task<> operation)
{
    ++m_parked;
    spawn(runParked(std::move(operation)), "draft sync: spend");
}

QCoro::Task<> DraftSync::runParked(QCoro::Task<> operation)
{
    QPointer self(this);
    // Held back until the count is lowered: a throw straight through would leave m_parked above
    // zero and a disposed object would never close.
    std::exception_ptr failure;
    try {
        co_await operation;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        --m_parked;
        closeWhenSettled();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void DraftSync::closeWhenSettled()
{
    // Failed sends are not waited for; a retry reported after closing is ignored.
    if (m_disposing && m_sending.isEmpty() && m_parked == 0)
        m_closed = true;
}

void DraftSync::dispose()
{
    if (m_closed || m_disposing)
        return;
    const bool wasDirty = dirty();
    m_disposing = true;
    cancelSaveTimer();
    m_subscriptions.clear();
    // Unlike save(), this writes while a send is running too; text emptied by that send does not
    // count as dirty. With the subscriptions gone, the store's echo is not heard here.
    if (wasDirty && m_chats)
        spawn(m_chats->saveDraft(m_chatId, currentReply(), composerText()),
              "draft sync: save on close");
    closeWhenSettled();
}

} // namespace quillora

#include "moc_draft_sync.cpp"
