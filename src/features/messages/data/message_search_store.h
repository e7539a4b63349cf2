#pragma once
// Full-text message search as the user types, in one chat or in all chats. A search starts after
// a pause of 300 ms in typing and only for at least two characters; hits come 30 at a time and
// are paged with the server's cursor. Every new query and every retry starts a new generation,
// and a reply is applied only while its generation is current, so a late reply to an earlier
// text is dropped.

#include "core/async/operation_fence.h"
#include "core/time/clock.h"
#include "core/util/enum_names.h"
#include "features/messages/domain/message_search_page.h"
#include "features/messages/domain/message_search_query.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace quillora {

class MessagesApi;

enum class MessageSearchPhase {
    Idle,      // no searchable query
    Searching, // waiting for the pause, or a search is running
    Ready,     // the hits of the current query are shown
    Failed,    // the last search failed
};
QUILLORA_ENUM_NAMES(MessageSearchPhase,
                    {MessageSearchPhase::Idle, "idle"},
                    {MessageSearchPhase::Searching, "searching"},
                    {MessageSearchPhase::Ready, "ready"},
                    {MessageSearchPhase::Failed, "failed"});

inline constexpr auto kMessageSearchPause = std::chrono::milliseconds(300);

class MessageSearchStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString queryText READ queryText NOTIFY changed)
    Q_PROPERTY(QString phaseName READ phaseName NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
public:
    using TokenProvider = std::function<std::optional<QString>()>;

    // `initial`: the conversation view passes its chat with an empty text; the home screen
    // searches all chats.
    MessageSearchStore(MessagesApi &api, TokenProvider sessionToken, Clock &clock,
                       MessageSearchQuery initial = {}, QObject *parent = nullptr);
    ~MessageSearchStore() override;

    // The user's new input; searches after the pause when the text is long enough.
    void ask(const QString &text);
    // Fetches and appends the next page; does nothing when no page can be loaded now.
    QCoro::Task<> loadMore();
    // Runs the current query again at once, without the pause.
    QCoro::Task<> retry();
    // Ends the store: the pause timer stops, later replies change nothing and notify nobody.
    void dispose();

    const MessageSearchQuery &query() const { return m_query; }
    QString queryText() const { return m_query.text; }
    MessageSearchPhase phase() const { return m_phase; }
    QString phaseName() const { return toName(m_phase); }
    const QList<MessageSearchResult> &results() const { return m_results; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    const std::optional<QString> &nextCursor() const { return m_nextCursor; }
    bool hasMore() const { return m_nextCursor.has_value(); }
    bool loadingMore() const { return m_loadingMore; }
    bool isDisposed() const { return m_disposed; }

signals:
    void changed();

private:
    void replace(const MessageSearchQuery &query);
    // Searches the current query's first page for `generation`.
    QCoro::Task<> run(quint64 generation);
    void mergePage(const QList<MessageSearchResult> &page);
    void notify();

    MessagesApi &m_api;
    TokenProvider m_sessionToken;
    Clock &m_clock;

    MessageSearchQuery m_query;
    MessageSearchPhase m_phase = MessageSearchPhase::Idle;
    QList<MessageSearchResult> m_results;
    std::optional<QString> m_error;
    std::optional<QString> m_nextCursor;
    bool m_loadingMore = false;
    OperationFence m_generation;
    Timer m_pauseTimer;
    bool m_disposed = false;
};

} // namespace quillora
