/*
 * Drives the archive screen: it derives what to show from the store's items and phase, starts
 * reads and paging as tasks, and returns chats from the archive. The ids of chats being returned
 * sit in m_returning, which marks their rows and blocks a second request for the same chat. Each
 * change to that set is followed by returningChanged() and then changed(). After dispose() the
 * methods that start work or emit signals do nothing.
 */
#include "features/chats/presentation/archive_view_model.h"

#include "core/async/spawn.h"
#include "features/chats/data/archived_chats_store.h"
#include "ui/kit/overlays.h"

#include <algorithm>

namespace quillora {

ArchiveRowsModel::ArchiveRowsModel(ArchivedChatsStore &store, Clock &clock,
                                   const QSet<QString> &returning, QObject *parent)
    : ArchivedChatsModel(store, clock, parent), m_returning(returning)
{
}

QHash<int, QByteArray> ArchiveRowsModel::roleNames() const
{
    QHash<int, QByteArray> names = ArchivedChatsModel::roleNames();
    names.insert(ReturningRole, "returning");
    return names;
}

QVariant ArchiveRowsModel::valueOf(const ChatListItem &chat, int role) const
{
    if (role == ReturningRole)
        return m_returning.contains(chat.id);
    return ArchivedChatsModel::valueOf(chat, role);
}

// Rows ask for the flag only when told it changed, so this must follow each change to the set. A
// chat no longer among the rows is simply not found.
void ArchiveRowsModel::returningChanged(const QString &chatId)
{
    const auto &all = rows();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].id == chatId) {
            const QModelIndex at = index(static_cast<int>(i));
            emit dataChanged(at, at, {ReturningRole});
        }
    }
}

ArchiveViewModel::ArchiveViewModel(ArchivedChatsStore &store, Unarchive unarchive,
                                   Overlays *overlays, Clock &clock, QObject *parent)
    : QObject(parent),
      m_store(&store),
      m_unarchive(std::move(unarchive)),
      m_overlays(overlays),
      m_rows(store, clock, m_returning)
{
    connect(&store, &ArchivedChatsStore::changed, this, [this] {
        if (!m_disposed)
            emit changed();
    });
}

ArchiveViewModel::~ArchiveViewModel()
{
    dispose();
}

// May be called early and again by the destructor; the flag makes the second call do nothing.
void ArchiveViewModel::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
}

QString ArchiveViewModel::body() const
{
    if (!m_store)
        return QStringLiteral("empty");
    // Items take precedence over the phase: a refresh that is loading or has failed while chats
    // are present still gives "rows".
    const bool none = m_store->items().empty();
    if (none && m_store->phase() == ArchivePhase::loading)
        return QStringLiteral("loading");
    if (none && m_store->phase() == ArchivePhase::failed)
        return QStringLiteral("failed");
    // Before the first read has even started the screen waits as it does while reading.
    if (none && m_store->phase() == ArchivePhase::idle)
        return QStringLiteral("loading");
    if (none)
        return QStringLiteral("empty");
    return QStringLiteral("rows");
}

QString ArchiveViewModel::noticeText() const
{
    // Built on body() so that the text and the displayed state cannot disagree; loading and rows
    // have no notice.
    const QString shown = body();
    if (shown == u"failed")
        return m_store->error().value_or(QStringLiteral("Не удалось открыть архив"));
    if (shown == u"empty")
        return QStringLiteral("В архиве пока пусто");
    return QString();
}

void ArchiveViewModel::shown()
{
    if (!m_disposed && m_store)
        spawn(m_store->refresh(), "archive refresh");
}

void ArchiveViewModel::retry()
{
    shown();
}

void ArchiveViewModel::scrolled(double offset, double maxExtent)
{
    // The busy check keeps the many calls of one scroll from starting overlapping reads.
    if (m_disposed || !m_store || !m_store->hasMore() || m_store->isBusy())
        return;
    // Scrolling past the end would give a negative distance: offset 1050 of 1000 counts as 0, not
    // -50.
    const double remaining = std::max(0.0, maxExtent - offset);
    if (remaining < kPagingDistance)
        spawn(m_store->loadMore(), "archive page");
}

void ArchiveViewModel::returnChat(const QString &chatId)
{
    if (m_disposed || !m_store || m_returning.contains(chatId))
        return;
    for (const ChatListItem &chat : m_store->items()) {
        if (chat.id == chatId) {
            // The loop ends right after the start, because the task may change the very list being
            // walked.
            spawn(unarchive(chat), "archive return");
            return;
        }
    }
}

// Takes the chat by value so that the coroutine owns it; a reference into the store's items could
// dangle once the task waits.
QCoro::Task<> ArchiveViewModel::unarchive(ChatListItem chat)
{
    if (m_disposed || !m_unarchive || m_returning.contains(chat.id))
        co_return;
    // Marked before the wait, so the row shows the state at once and another request for this chat
    // is turned away.
    m_returning.insert(chat.id);
    m_rows.returningChanged(chat.id);
    emit changed();
    // The toast host is taken before the wait, so the failure can still be told afterwards.
    Overlays *toasts = m_overlays;
    // The chat is moved into the call below, so its id is copied first for the cleanup.
    const QString chatId = chat.id;
    // This object may be destroyed during the wait, and the weak pointer is how the resumed code
    // finds out.
    QPointer self(this);
    // A local copy keeps the callable alive until its task ends, even if this object and its
    // member are gone.
    Unarchive unarchive = m_unarchive;
    const std::optional<QString> failure = co_await unarchive(std::move(chat));
    // The order matters: m_disposed is a member and may be read only once self is known to be
    // alive.
    if (!self || m_disposed)
        co_return;
    // Unmarked after success and after a reported failure alike, so a chat that stayed archived
    // can be tried again.
    m_returning.remove(chatId);
    m_rows.returningChanged(chatId);
    emit changed();
    if (failure && toasts)
        toasts->showToast(*failure, AppToastTone::Failure);
}

void ArchiveViewModel::close()
{
    // Only asks for closing; it neither disposes nor stops a return under way.
    if (!m_disposed)
        emit closed();
}

} // namespace quillora

#include "moc_archive_view_model.cpp"
