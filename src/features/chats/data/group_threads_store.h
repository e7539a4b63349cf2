#pragma once
// The threads of one group in two sections, active and archived, read page by page on demand.
// Rows stay in the server's order and a page is appended as it came: a thread that a later
// page repeats is listed twice, so the rows are matched by position, not by id. It follows no
// events.
//
// Each section allows one read at a time; the two sections read independently.

#include "core/net/access_token.h"
#include "core/util/cursor_walk.h"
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

// One section of a group's threads.
struct ThreadSection {
    bool isArchive = false;            // which state the section asks for
    std::vector<ChatListItem> items;   // in server order, repeats kept
    std::optional<QString> cursor;     // of the next page
    bool loading = false;              // a read of this section is running
    bool loaded = false;               // a first page has arrived
    std::optional<QString> error;      // the text of the last failure
};

class GroupThreadsStore : public QObject {
    Q_OBJECT

public:
    using TokenProvider = AccessTokenGetter;

    // A section that keeps handing out cursors is followed for at most this many pages.
    static constexpr int kMaxThreadPages = 1000;

    GroupThreadsStore(ChatsApi &api, QString chatId, TokenProvider sessionToken,
                      QObject *parent = nullptr);
    ~GroupThreadsStore() override;

    // The first active page.
    QCoro::Task<> load();
    // The next active page.
    QCoro::Task<> loadMore();
    // The first archived page while none has arrived, the next one afterwards.
    QCoro::Task<> loadArchive();
    void dispose();

    const QString &chatId() const { return m_chatId; }
    const ThreadSection &active() const { return m_active.section; }
    const ThreadSection &archive() const { return m_archive.section; }
    bool isDisposed() const { return m_disposed; }

signals:
    void changed();

private:
    struct Reader {
        ThreadSection section;
        CursorWalk walk{kMaxThreadPages};
    };
    std::optional<QString> session() const;
    QCoro::Task<> read(Reader &reader, bool reset);
    void notify();

    ChatsApi &m_api;
    QString m_chatId;
    TokenProvider m_sessionToken;
    Reader m_active;
    Reader m_archive;
    bool m_disposed = false;
};

} // namespace quillora
