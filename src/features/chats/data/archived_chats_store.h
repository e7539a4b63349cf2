#pragma once
// The chats the person archived, read on demand page by page (the chat list drops a chat once
// it is archived). Rows are kept in the server's order; a chat that a later page repeats is
// listed once, where it first appeared. It follows no events: the home screen refreshes it.
//
// A refresh starts a new generation: answers of an older refresh, and a next page still
// running when the refresh started, are dropped.

#include "core/async/operation_fence.h"
#include "core/net/access_token.h"
#include "core/util/cursor_walk.h"
#include "core/util/load_phase.h"
#include "features/chats/data/chats_api.h"
#include "features/chats/domain/chat_list_item.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quillora {

using ArchivePhase = LoadPhase;

class ArchivedChatsStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool busy READ isBusy NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)

public:
    using TokenProvider = AccessTokenGetter;

    // An archive that keeps handing out cursors is followed for at most this many pages.
    static constexpr int kMaxArchivePages = 1000;

    ArchivedChatsStore(ChatsApi &api, TokenProvider sessionToken, QObject *parent = nullptr);
    ~ArchivedChatsStore() override;

    // The first page, replacing the rows. Failures other than the chats client's pass through.
    QCoro::Task<> refresh();
    // The next page, appended without the chats already listed.
    QCoro::Task<> loadMore();
    // Removes every row of that chat.
    void forget(const QString &chatId);
    void dispose();

    // A copy: callers may keep it while the store changes.
    std::vector<ChatListItem> items() const { return m_items; }
    ArchivePhase phase() const { return m_phase; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &nextCursor() const { return m_nextCursor; }
    bool hasMore() const { return m_nextCursor.has_value(); }
    bool isBusy() const { return m_busy; }
    bool isDisposed() const { return m_disposed; }

signals:
    void changed();

private:
    QString phaseName() const { return toName(m_phase); }
    QString errorText() const { return m_error.value_or(QString()); }
    std::optional<QString> session() const;
    // Reads one archived page for `generation`. While it is current when the answer comes:
    // `apply` takes the page or `failed` the chats client's text, then `busy` is released;
    // other failures pass through after that.
    using Apply = std::function<void(ChatListPage page)>;
    using Failed = std::function<void(const QString &message)>;
    QCoro::Task<> readPage(QString token, std::optional<QString> cursor, quint64 generation,
                           Apply apply, Failed failed);
    void notify();

    ChatsApi &m_api;
    TokenProvider m_sessionToken;

    std::vector<ChatListItem> m_items;
    ArchivePhase m_phase = ArchivePhase::idle;
    std::optional<QString> m_error;
    std::optional<QString> m_nextCursor;
    CursorWalk m_walk{kMaxArchivePages};
    bool m_busy = false;
    OperationFence m_generation;
    bool m_disposed = false;
};

} // namespace quillora
