/*
 * Keeps two separately paged lists of a chat's attachments and keeps removed entries out of them.
 * Reads go through read(), which joins callers on one shared task per category, and run(), which
 * marks the tab, fetches a page and merges it into the tab as it stands when the answer arrives.
 * Deletion events and direct drops fill two sets of ids that run() consults, so a removal and a
 * page on its way may come in either order. An answer is applied only while alive() holds, which
 * ends with loss or disposal.
 */
#include "features/chats/data/chat_attachment_store.h"

#include "core/async/spawn.h"
#include "features/chats/data/chat_event_scope.h"
#include "features/realtime/data/realtime_connection.h"

#include <QSet>

namespace quillora {

namespace {

std::size_t slotOf(ChatAttachmentCategory category)
{
    // Index into m_catalogues; a category other than media lands in slot 1.
    return category == ChatAttachmentCategory::media ? 0 : 1;
}

} // namespace

ChatAttachmentStore::ChatAttachmentStore(QString chatId, ChatsApi &api,
                                         std::function<void()> onAccessLost,
                                         Revalidate revalidate, RealtimeConnection &realtime,
                                         TokenProvider sessionToken, QObject *parent)
    : QObject(parent),
      m_chatId(std::move(chatId)),
      m_api(api),
      m_onAccessLost(std::move(onAccessLost)),
      m_revalidate(std::move(revalidate)),
      m_sessionToken(std::move(sessionToken))
{
    // A direct connection runs onEvent() inside the emit, so a deletion is recorded before the
    // emitting code goes on.
    m_eventSubscription += connect(&realtime, &RealtimeConnection::events, this,
                                   &ChatAttachmentStore::onEvent, Qt::DirectConnection);
}

ChatAttachmentStore::~ChatAttachmentStore() = default;

ChatAttachmentStore::Catalogue &ChatAttachmentStore::catalogue(ChatAttachmentCategory category)
{
    return m_catalogues[slotOf(category)];
}

const CatalogueTab &ChatAttachmentStore::tab(ChatAttachmentCategory category) const
{
    return m_catalogues[slotOf(category)].tab;
}

std::optional<QString> ChatAttachmentStore::session() const
{
    return currentAccessToken(m_sessionToken);
}

// --- reading

QCoro::Task<> ChatAttachmentStore::open(ChatAttachmentCategory category)
{
    const CatalogueTab &current = tab(category);
    // A starting read sets asked and clears the error, so a second open() during it returns here.
    // After a failure with a text the tab is read from the first page, even if it still has items.
    if (current.asked && !current.error)
        co_return;
    co_await read(category, true);
}

QCoro::Task<> ChatAttachmentStore::loadMore(ChatAttachmentCategory category)
{
    const CatalogueTab &current = tab(category);
    if (!current.cursor || current.loading || current.loadingMore)
        co_return;
    co_await read(category, false);
}

QCoro::Task<> ChatAttachmentStore::retry(ChatAttachmentCategory category)
{
    const CatalogueTab &current = tab(category);
    if (current.items.empty())
        co_await read(category, true);
    else if (current.cursor) // without one the tab is complete
        co_await read(category, false);
}

QCoro::Task<> ChatAttachmentStore::read(ChatAttachmentCategory category, bool fromStart)
{
    if (m_accessLost || m_disposed)
        co_return;
    Catalogue &slot = catalogue(category);
    // A read of this category already running takes the request, whatever it asked for.
    if (!slot.inFlight.isValid() || slot.inFlight.isCompleted())
        slot.inFlight = SharedTask<>(run(category, fromStart));
    // The await uses a copy of its own, because the slot may be given another task later and goes
    // away with the store.
    const SharedTask<> running = slot.inFlight;
    co_await running;
}

bool ChatAttachmentStore::isDropped(const ChatAttachmentEntry &entry) const
{
    // Either id is enough: a deleted message also takes out attachments of it that no page has
    // delivered yet.
    return m_droppedAttachments.contains(entry.attachmentId)
           || m_droppedMessages.contains(entry.messageId);
}

QCoro::Task<> ChatAttachmentStore::run(ChatAttachmentCategory category, bool fromStart)
{
    const auto token = session();
    // Without a token the tab is left as it was. If it was never read, asked stays false and a
    // later open() tries again.
    if (!token || m_disposed || m_accessLost)
        co_return;
    Catalogue &slot = catalogue(category);
    CatalogueTab::Changes starting;
    // One of the two flags is raised and the other lowered. The items are not named in the change,
    // so a first page that is read again leaves the old rows visible until it arrives.
    starting.loading = fromStart;
    starting.loadingMore = !fromStart;
    starting.clearError = true;
    starting.asked = true;
    slot.tab = slot.tab.copyWith(starting);
    notify();
    // The starting change leaves the cursor alone, so it can still be taken from the replaced tab.
    const std::optional<QString> cursor = fromStart ? std::nullopt : slot.tab.cursor;

    QPointer self(this);
    try {
        ChatAttachmentPage page = co_await m_api.attachments(category, m_chatId, cursor, *token);
        if (!alive(self))
            co_return;
        // The tab may have been replaced during the wait, so its items are taken now and not
        // before the request. Example: a and b are listed, b is dropped during the wait, and the
        // page brings b and c; the tab ends with a and c.
        Catalogue &arrived = catalogue(category);
        std::vector<ChatAttachmentEntry> items;
        if (!fromStart)
            items = arrived.tab.items;
        QSet<QString> listed;
        for (const ChatAttachmentEntry &entry : items)
            listed.insert(entry.attachmentId);
        // Drops that happened while the page was on its way count too.
        for (ChatAttachmentEntry &entry : page.items) {
            if (isDropped(entry) || listed.contains(entry.attachmentId))
                continue;
            listed.insert(entry.attachmentId);
            items.push_back(std::move(entry));
        }
        // Reset only once a first page has arrived, so a failed read leaves the old walk together
        // with the old cursor. It has to happen before follow() is asked about the new page's
        // cursor.
        if (fromStart)
            arrived.walk = CursorWalk(kMaxCataloguePages);
        const bool more = arrived.walk.follow(page.nextCursor);
        CatalogueTab::Changes done;
        done.items = std::move(items);
        // When follow() says no, the cursor is cleared and loadMore() has nothing to start from.
        if (more)
            done.cursor = page.nextCursor;
        else
            done.clearCursor = true;
        done.loading = false;
        done.loadingMore = false;
        done.clearError = true;
        arrived.tab = arrived.tab.copyWith(done);
        notify();
    } catch (const ChatsSessionInvalidException &) {
        if (!alive(self))
            co_return;
        // No error text: the tab simply stops, and is read again only on retry.
        stop(category, std::nullopt);
        if (m_revalidate)
            spawnCall(m_revalidate, "attachments: revalidation");
    } catch (const ChatsApiException &failure) {
        if (!alive(self))
            co_return;
        // This code concerns the chat and not one tab, so the whole store is closed. Another
        // failure keeps the items and the cursor, from which retry() can go on.
        if (failure.code() == u"chat_not_found")
            lost();
        else
            stop(category, failure.message());
    } catch (...) {
        // Not a failure of the chats client: passed on, but the tab is not left reading.
        if (alive(self))
            stop(category, std::nullopt);
        throw;
    }
}

void ChatAttachmentStore::stop(ChatAttachmentCategory category, std::optional<QString> error)
{
    CatalogueTab::Changes stopped;
    stopped.loading = false;
    stopped.loadingMore = false;
    // None here means that the tab's error is kept, not cleared; a read that reaches this point
    // has already cleared it at its start.
    stopped.error = std::move(error);
    Catalogue &slot = catalogue(category);
    slot.tab = slot.tab.copyWith(stopped);
    notify();
}

// --- removals

void ChatAttachmentStore::removeWhere(
    const std::function<bool(const ChatAttachmentEntry &)> &matches)
{
    bool changedAny = false;
    for (Catalogue &slot : m_catalogues) {
        std::vector<ChatAttachmentEntry> kept;
        kept.reserve(slot.tab.items.size());
        for (const ChatAttachmentEntry &entry : slot.tab.items) {
            if (!matches(entry))
                kept.push_back(entry);
        }
        // An equal size means that nothing matched, so this tab is not replaced.
        if (kept.size() == slot.tab.items.size())
            continue;
        CatalogueTab::Changes changes;
        changes.items = std::move(kept);
        slot.tab = slot.tab.copyWith(changes);
        changedAny = true;
    }
    // Signalled after both tabs are done, so a listener does not find an entry gone from one tab
    // and still present in the other.
    if (changedAny)
        notify();
}

void ChatAttachmentStore::drop(const QString &attachmentId)
{
    // Recorded even when neither tab lists the id, because a page still on its way is checked
    // against this set.
    m_droppedAttachments.insert(attachmentId);
    removeWhere([&](const ChatAttachmentEntry &entry) { return entry.attachmentId == attachmentId; });
}

void ChatAttachmentStore::dropMessage(const QString &messageId)
{
    m_droppedMessages.insert(messageId);
    removeWhere([&](const ChatAttachmentEntry &entry) { return entry.messageId == messageId; });
}

void ChatAttachmentStore::lost()
{
    if (m_accessLost)
        return;
    // Set before the signal and the callback, so a call of lost() from either returns at once, and
    // a read still waiting finds alive() false.
    m_accessLost = true;
    for (Catalogue &slot : m_catalogues)
        slot.tab = CatalogueTab();
    notify();
    if (m_onAccessLost)
        m_onAccessLost();
}

void ChatAttachmentStore::forget()
{
    // Fresh tabs have asked false, so a later open() does not take them for read. The remembered
    // removals stay in force.
    for (Catalogue &slot : m_catalogues)
        slot.tab = CatalogueTab();
    notify();
}

// --- events

void ChatAttachmentStore::onEvent(const SocketEvent &event)
{
    if (m_disposed || m_accessLost || event.type() != u"message.updated"
        || !isEventOfChat(event, m_chatId))
        return;
    const Json *message = findMember(event.data(), "message");
    if (!message || !message->is_object())
        return;
    const Json *id = findMember(*message, "id");
    const Json *deletedAt = findMember(*message, "deletedAt");
    // A missing or null deletedAt ends here: the message was changed but not deleted, and its
    // entries stay.
    if (!id || !id->is_string() || !deletedAt || !deletedAt->is_string())
        return;
    dropMessage(toQString(id->get<std::string>()));
}

void ChatAttachmentStore::dispose()
{
    m_disposed = true;
    m_eventSubscription.clear();
}

void ChatAttachmentStore::notify()
{
    // The check sits here because drop() and forget() do not make it themselves; after dispose()
    // they still change the tabs but emit nothing.
    if (!m_disposed)
        emit changed();
}

} // namespace quillora

#include "moc_chat_attachment_store.cpp"
