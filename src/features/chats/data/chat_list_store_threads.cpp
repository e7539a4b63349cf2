// The user's threads, the titles of their parent chats, and the thread merge.

#include "features/chats/data/chat_list_store.h"

#include "core/async/spawn.h"
#include "core/util/trim_unicode.h"
#include "features/chats/data/chats_api.h"

namespace quillora {

namespace {

// A different number of threads, or any thread whose raw map encodes to other JSON text.
bool differ(const QHash<QString, ChatListItemPtr> &a, const QHash<QString, ChatListItemPtr> &b)
{
    // With equal sizes, finding each key of `a` in `b` proves that the keys match, so one walk is
    // enough.
    if (a.size() != b.size())
        return true;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const ChatListItemPtr other = b.value(it.key());
        if (!other || writeCompact(other->json) != writeCompact(it.value()->json))
            return true;
    }
    return false;
}

} // namespace

// Gives null for a malformed record, so that one bad item is skipped by the caller instead of
// ending its work. Exceptions other than FormatException pass through.
ChatListItemPtr ChatListStore::readRow(const Json &object)
{
    try {
        return sharedRow(typeErrorsAsFormat([&] { return ChatListItem::fromJson(object); }));
    } catch (const FormatException &) {
        return nullptr;
    }
}

SharedTask<> ChatListStore::readMine()
{
    return m_threadLoads.join(m_epoch.current(), [this](quint64) { return loadMine(); });
}

// Gathers all pages apart from m_mine, replays the changes recorded meanwhile, and replaces the
// threads only when the last page was reached. A partial read would make the missing threads
// vanish.
QCoro::Task<> ChatListStore::loadMine()
{
    QPointer self(this);
    const auto token = sessionToken();
    if (!token || m_disposed)
        co_return;
    const quint64 generation = m_epoch.current();
    // From here on every thread change is also recorded for this load to apply at its end.
    const quint64 overlay = ++m_mineOverlayRuns;
    // The number tells overlapping loads apart: a later load takes over the overlay, and the
    // earlier one must then neither apply nor drop it.
    m_mineOverlayOwner = overlay;
    m_mineOverlay = Overlay();
    // May run twice, as the owner no longer matches after the first time. It tests `self` first
    // because the store may be gone by then.
    const auto dropOverlay = [&] {
        if (self && m_mineOverlayOwner == overlay) {
            m_mineOverlayOwner = 0;
            m_mineOverlay.reset();
        }
    };

    try {
        RowMap result;
        std::optional<QString> cursor;
        QSet<QString> used;
        bool complete = false;
        for (int pages = 1;; ++pages) {
            ThreadPage page = co_await m_api.myThreads(cursor, *token);
            // Leaves `complete` false, so nothing read so far is used.
            if (isStale(self, generation))
                break;
            for (ChatListItem &item : page.items) {
                const QString id = item.id;
                result.insert(id, sharedRow(std::move(item)));
            }
            if (!page.nextCursor) {
                complete = true;
                break;
            }
            if (used.contains(*page.nextCursor) || pages >= kMaxThreadPages)
                break; // a repeated position ends the load without any change
            used.insert(*page.nextCursor);
            cursor = page.nextCursor;
        }
        if (complete) {
            if (m_mineOverlay && m_mineOverlayOwner == overlay) {
                // Recorded changes win over the pages, which may have been read earlier. If a
                // thread arrives on page 1 and the user leaves it while page 2 loads, its null
                // entry removes it from the result.
                for (auto it = m_mineOverlay->cbegin(); it != m_mineOverlay->cend(); ++it) {
                    if (it.value())
                        result.insert(it.key(), it.value());
                    else
                        result.remove(it.key());
                }
            }
            dropOverlay();
            if (differ(result, m_mine)) {
                m_mine = std::move(result);
                notify();
            }
            // Runs even when the threads are unchanged, since a parent may have been renamed.
            readParents(true);
        }
    } catch (const ChatsSessionInvalidException &) {
        if (self && !m_disposed)
            revalidate();
    } catch (const ChatsApiException &) {
        // The threads stay as they were.
    } catch (...) {
        // Any other exception goes on to the caller, but the overlay must not keep recording for a
        // load that has ended.
        dropOverlay();
        throw;
    }
    dropOverlay();
}

// Parents that are listed or held open are skipped. Without `refresh`, so are those whose title is
// already known.
void ChatListStore::readParents(bool refresh)
{
    if (m_disposed || !sessionToken())
        return;
    QStringList toRead;
    for (const ChatListItemPtr &thread : threads()) {
        const auto parent = thread->parentChatId();
        if (!parent || m_rows.contains(*parent) || m_held.contains(*parent))
            continue;
        if (!refresh && m_parentTitles.contains(*parent))
            continue;
        // Two threads of one parent lead to a single read, and a read already running is not
        // repeated.
        if (m_parentReads.contains(*parent) || toRead.contains(*parent))
            continue;
        toRead.append(*parent);
    }
    for (const QString &parent : std::as_const(toRead)) {
        // Marked before the read starts, because a read that ends without waiting clears the mark
        // itself; marking afterwards would block that parent for good.
        m_parentReads.insert(parent);
        spawn(readParent(parent), "chat list: a parent chat's title");
    }
}

QCoro::Task<> ChatListStore::readParent(QString parentId)
{
    QPointer self(this);
    const auto token = sessionToken();
    const quint64 generation = m_epoch.current();
    try {
        if (token) {
            const std::optional<QString> title = co_await m_api.groupTitle(parentId, *token);
            // Trimming only serves the test for a blank title; the title is stored as it came.
            if (!isStale(self, generation) && title && !trimUnicode(*title).isEmpty()) {
                m_parentTitles.insert(parentId, *title);
                notify();
            }
        }
    } catch (const ChatsSessionInvalidException &) {
        if (!isStale(self, generation))
            revalidate();
    } catch (const ChatsApiException &) {
        // No title: the thread shows without one.
    } catch (...) {
        if (self)
            m_parentReads.remove(parentId);
        throw;
    }
    // Cleared for a stale answer too, or this parent would never be read again.
    if (self)
        m_parentReads.remove(parentId);
}

// Merges the update into the known copy, then keeps the thread only while it is joined and not
// archived.
void ChatListStore::putMine(const ChatListItemPtr &thread)
{
    const ChatListItemPtr own = m_mine.value(thread->id);
    const ChatListItemPtr merged = own ? mergedThread(own, thread) : thread;
    const bool belongs = merged->threadJoined() && !merged->archived;
    if (belongs)
        m_mine.insert(merged->id, merged);
    else
        m_mine.remove(merged->id);
    // While a load runs, a thread that no longer belongs is recorded as null, so older pages
    // cannot restore it.
    if (m_mineOverlay)
        m_mineOverlay->insert(merged->id, belongs ? merged : nullptr);
    if (belongs)
        readParents(false);
}

// Saves the title only if one of the user's threads has this chat as parent; the first such thread
// settles it.
void ChatListStore::keepParentTitle(const ChatListItemPtr &row)
{
    if (!row)
        return;
    for (const ChatListItemPtr &thread : std::as_const(m_mine)) {
        if (thread->parentChatId() == row->id) {
            m_parentTitles.insert(row->id, row->title);
            return;
        }
    }
}

// Merges the raw JSON and parses the result again, so the typed fields and the stored map agree.
// Members absent from the incoming record keep their held values.
ChatListItemPtr ChatListStore::mergedThread(const ChatListItemPtr &held,
                                            const ChatListItemPtr &incoming)
{
    if (held->kind != ChatKind::thread)
        return incoming;
    Json map = held->json.is_object() ? held->json : Json::object();
    const Json &next = incoming->json;
    if (next.is_object() && next.contains("parentChatId")) {
        // A full thread record: it wins member by member.
        for (auto it = next.begin(); it != next.end(); ++it)
            map[it.key()] = it.value();
    } else if (next.is_object() && next.contains("preferencesVersion")) {
        // A partial record contributes only this member here; the draft is decided separately
        // below.
        map["preferencesVersion"] = next["preferencesVersion"];
    }
    map["type"] = "thread";
    // The draft follows its own revision, whichever record won above: against a held revision 5,
    // an incoming 4 loses while 5 or 6 wins. A record that names no revision never replaces the
    // draft.
    const bool incomingDraft = next.is_object() && next.contains("draftRevision")
                               && incoming->draftRevision >= held->draftRevision;
    const ChatListItemPtr &draftSource = incomingDraft ? incoming : held;
    map["draftRevision"] = draftSource->draftRevision;
    const Json *draft = findMember(draftSource->json, "draft");
    // A winning record without a draft clears the held one.
    map["draft"] = draft ? *draft : Json(nullptr);
    if (ChatListItemPtr merged = readRow(map))
        return merged;
    // If the merged map cannot be read, the known thread is kept.
    return held;
}

} // namespace quillora
