/*
 * Keeps a window of messages around one target message and widens it page by page through the
 * history API. load() opens a new window in m_window and fills m_held and both cursors;
 * loadOlder() and loadNewer() share loadPage(), which needs a cursor left by an earlier reply.
 * Replies merge through adopt(), and messages() sorts them on demand. After each await the code
 * checks that the store still exists, is not disposed and still has the same window before it
 * applies a result.
 */
#include "features/messages/data/message_context_store.h"

#include "features/messages/data/messages_api.h"

#include <QPointer>

#include <algorithm>

namespace quillora {

MessageContextStore::MessageContextStore(MessagesApi &api, QString chatId,
                                         TokenProvider sessionToken, QString messageId,
                                         QObject *parent)
    : QObject(parent),
      m_api(api),
      m_chatId(std::move(chatId)),
      m_sessionToken(std::move(sessionToken)),
      m_messageId(std::move(messageId))
{
}

MessageContextStore::~MessageContextStore() = default;

QCoro::Task<> MessageContextStore::load()
{
    if (m_disposed)
        co_return;
    const auto token = m_sessionToken();
    if (!token)
        co_return;

    const quint64 window = m_window.begin();
    m_error.reset();
    m_phase = MessageContextPhase::Loading;
    notify();

    QPointer<MessageContextStore> self(this);
    // The order matters: self is tested first because the members can't be read once the store is
    // destroyed during the request.
    const auto stillCurrent = [&] { return self && !m_disposed && m_window.isCurrent(window); };
    try {
        MessagePage page =
            co_await m_api.history({.chatId = m_chatId, .around = m_messageId}, *token);
        if (!stillCurrent())
            co_return;
        // Cleared only once the reply is here, so the previous messages stay readable during a
        // reload and after a failed one.
        m_held.clear();
        adopt(page.messages);
        m_olderCursor = std::move(page.olderCursor);
        m_newerCursor = std::move(page.newerCursor);
        m_phase = MessageContextPhase::Ready;
        notify();
    } catch (const MessagesSessionInvalidException &) {
        if (stillCurrent())
            fail(QStringLiteral("Сессия истекла"));
    } catch (const MessagesApiException &error) {
        if (!stillCurrent())
            co_return;
        // Ends in its own phase with m_error left empty, unlike other API errors, which keep their
        // message.
        if (error.code() == QStringLiteral("message_not_found")) {
            m_phase = MessageContextPhase::Unavailable;
            notify();
        } else {
            fail(error.message());
        }
    }
}

QCoro::Task<> MessageContextStore::loadOlder()
{
    co_await loadPage(End::Older);
}

QCoro::Task<> MessageContextStore::loadNewer()
{
    co_await loadPage(End::Newer);
}

QCoro::Task<> MessageContextStore::loadPage(End end)
{
    const bool older = end == End::Older;
    bool &loading = older ? m_loadingOlder : m_loadingNewer;
    const std::optional<QString> cursor = older ? m_olderCursor : m_newerCursor;
    if (!cursor || loading)
        co_return;
    const auto token = m_sessionToken();
    if (!token || m_disposed)
        co_return;

    const quint64 window = m_window.current();
    // Set before the request suspends, so a second call for the same end returns at the check
    // above.
    loading = true;
    notify();

    QPointer<MessageContextStore> self(this);
    const auto finish = [&] {
        // Runs for a replaced window too: load() doesn't reset these flags, so skipping it would
        // block this end for good.
        if (!self || m_disposed)
            return;
        (older ? m_loadingOlder : m_loadingNewer) = false;
        notify();
    };
    try {
        MessagePage page =
            co_await m_api.history({.chatId = m_chatId, .cursor = cursor}, *token);
        // A page of a replaced window would mix unrelated messages into the new one and overwrite
        // its cursor.
        if (self && !m_disposed && m_window.isCurrent(window)) {
            adopt(page.messages);
            if (older)
                m_olderCursor = std::move(page.olderCursor);
            else
                m_newerCursor = std::move(page.newerCursor);
        }
    } catch (const MessagesApiException &) {
        // The window and the cursor stay: the next scroll near this end asks again.
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void MessageContextStore::adopt(const QList<Message> &page)
{
    for (const Message &message : page)
        m_held.insert(message.id, message);
    // Must precede the callers' notify(), or listeners would read the old list. It also ends the
    // life of any reference messages() returned earlier.
    m_sorted.reset();
}

const QList<Message> &MessageContextStore::messages() const
{
    if (!m_sorted) {
        QList<Message> sorted;
        sorted.reserve(static_cast<qsizetype>(m_held.size()));
        for (const auto &entry : m_held)
            sorted.append(entry.second);
        std::stable_sort(sorted.begin(), sorted.end(), [](const Message &a, const Message &b) {
            return Message::compare(a, b) < 0;
        });
        m_sorted = std::move(sorted);
    }
    return *m_sorted;
}

void MessageContextStore::fail(const QString &error)
{
    m_phase = MessageContextPhase::Failed;
    m_error = error;
    notify();
}

void MessageContextStore::dispose()
{
    m_disposed = true;
}

void MessageContextStore::notify()
{
    if (!m_disposed)
        emit changed();
}

} // namespace quillora

#include "moc_message_context_store.cpp"
