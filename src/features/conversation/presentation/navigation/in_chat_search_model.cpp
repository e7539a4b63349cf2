/*
 * Runs the search inside one conversation: typed text goes to a store, the store's change signal
 * comes back to reset or keep the current hit, and a step turns a hit into a jump in the timeline.
 * The store is made on the first opening, so text asked before that is dropped. Jumps share the
 * scroll generation of the TimelineJumpController: a jump takes a number before it waits for
 * messages and gives up if the number has moved by the time they arrive.
 */
#include "features/conversation/presentation/navigation/in_chat_search_model.h"

#include "core/async/spawn.h"
#include "core/util/trim_unicode.h"
#include "features/conversation/presentation/navigation/timeline_jump_controller.h"
#include "features/messages/data/message_search_store.h"
#include "features/messages/data/timeline_store.h"

#include <algorithm>

namespace quillora {

// With 20 hits, index 2 and more pages the text is "3/20+"; with index −1, before the first step,
// it is "20+".
QString searchCounterText(MessageSearchPhase phase, qsizetype hits, int index,
                          const QString &queryText, bool hasMore)
{
    if (phase == MessageSearchPhase::Searching)
        return QStringLiteral("…");
    if (phase == MessageSearchPhase::Failed)
        return QString();
    // The query is trimmed first, so one letter between spaces still counts as short and shows
    // nothing.
    if (hits == 0)
        return trimUnicode(queryText).size() >= 2 ? QStringLiteral("0") : QString();
    QString text;
    if (index >= 0)
        text = QString::number(index + 1) + QLatin1Char('/');
    text += QString::number(hits);
    if (hasMore)
        text += QLatin1Char('+');
    return text;
}

InChatSearchModel::InChatSearchModel(TimelineJumpController &jumps, Hooks hooks, QObject *parent)
    : QObject(parent), m_jumps(jumps), m_hooks(std::move(hooks))
{
}

InChatSearchModel::~InChatSearchModel()
{
    dispose();
}

void InChatSearchModel::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    if (m_store) {
        // Disconnected first, so that a change emitted while the store shuts down does not come
        // back into this model.
        disconnect(m_store, nullptr, this, nullptr);
        m_store->dispose();
        m_store->deleteLater();
    }
}

QList<MessageSearchResult> InChatSearchModel::hits() const
{
    if (!m_store)
        return {};
    QList<MessageSearchResult> sorted = m_store->results();
    // The stable sort keeps the store's own order for hits with equal times, so an index keeps
    // pointing at the same hit between calls.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const MessageSearchResult &a, const MessageSearchResult &b) {
                         return a.createdAt > b.createdAt;
                     });
    return sorted;
}

QString InChatSearchModel::counter() const
{
    if (!m_store)
        return QString();
    return searchCounterText(m_store->phase(), m_store->results().size(), m_index,
                             m_store->queryText(), m_store->hasMore());
}

QString InChatSearchModel::errorText() const
{
    return m_store ? m_store->errorText() : QString();
}

void InChatSearchModel::toggle()
{
    if (m_disposed)
        return;
    m_open = !m_open;
    if (m_open) {
        if (!m_store && m_hooks.makeStore) {
            m_store = m_hooks.makeStore();
            if (m_store) {
                m_store->setParent(this);
                connect(m_store, &MessageSearchStore::changed, this,
                        &InChatSearchModel::onStoreChanged);
            }
        }
    } else {
        m_text.clear();
        if (m_store)
            m_store->ask(QString());
        m_index = -1;
        // A hit whose surroundings are still loading must not scroll the timeline after the search
        // was closed.
        m_jumps.bumpGeneration();
    }
    emit changed();
}

void InChatSearchModel::ask(const QString &text)
{
    if (m_disposed || !m_store)
        return;
    m_text = text;
    m_store->ask(text);
}

void InChatSearchModel::onStoreChanged()
{
    if (m_disposed || !m_store)
        return;
    // m_query starts without a value, so the first change counts as a new query too.
    if (m_store->query() != m_query) {
        // A new query: the counter starts again; a new page of the same query keeps it.
        m_query = m_store->query();
        m_index = -1;
        m_jumps.bumpGeneration();
    }
    emit changed();
}

void InChatSearchModel::step(int delta)
{
    if (m_disposed)
        return;
    const QList<MessageSearchResult> found = hits();
    if (found.isEmpty())
        return;
    // From −1 both directions land on 0, the newest hit: −1 + 1 is 0, and −1 − 1 is raised to 0.
    int i = std::max(0, m_index + delta);
    // At the last of 20 hits a step older gives 20: the next page is asked for and the index stays
    // 19. A later step moves on once the page is in.
    if (i > found.size() - 1) {
        if (m_store && m_store->hasMore())
            spawn(m_store->loadMore(), "chat search next page");
        i = int(found.size()) - 1;
    }
    m_index = i;
    emit changed();
    spawn(goToMatch(found[i].messageId), "chat search hit");
}

void InChatSearchModel::retry()
{
    if (!m_disposed && m_store)
        spawn(m_store->retry(), "chat search retry");
}

QCoro::Task<> InChatSearchModel::goToMatch(QString messageId)
{
    // Taken before the first wait; a later step, query or close bumps it again and so outdates
    // this jump.
    const quint64 generation = m_jumps.bumpGeneration();
    TimelineStore *timeline = m_hooks.timeline ? m_hooks.timeline() : nullptr;
    if (!timeline)
        co_return;
    if (timeline->messageById(messageId)) {
        co_await m_jumps.openOriginal(messageId);
        co_return;
    }
    // The model or the controller may be destroyed during the load, so both are checked before any
    // member is read.
    QPointer self(this);
    QPointer<TimelineJumpController> jumps(&m_jumps);
    const bool held = co_await timeline->loadAround(messageId);
    if (!self || m_disposed || !jumps || m_jumps.generation() != generation)
        co_return; // a later step, query or close took over
    if (held)
        co_await m_jumps.openOriginal(messageId);
    else if (m_hooks.openContext)
        co_await m_hooks.openContext(messageId);
}

} // namespace quillora

#include "moc_in_chat_search_model.cpp"
