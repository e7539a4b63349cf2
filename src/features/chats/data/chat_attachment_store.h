#pragma once
// The catalogue of files sent in one chat, as its information pane and attachments screen show
// it: a media tab and a files tab, each read page by page. Entries whose message was deleted
// while the store is open are removed, and what was removed (by attachment or by message) is
// remembered so that later pages cannot bring it back. When the chat is gone for the caller
// the store is lost: both tabs empty, reads end at once, events are ignored, and the owner's
// access-lost callback runs once.
//
// At most one read per category is in flight; a second request while one runs is merged into
// it. The two categories read independently.

#include "core/async/shared_task.h"
#include "core/async/subscriptions.h"
#include "core/net/access_token.h"
#include "core/util/cursor_walk.h"
#include "features/chats/data/catalogue_tab.h"
#include "features/chats/data/chats_api.h"
#include "features/realtime/domain/socket_event.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace quillora {

class RealtimeConnection;

class ChatAttachmentStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool accessLost READ isAccessLost NOTIFY changed)

public:
    using TokenProvider = AccessTokenGetter;
    using Revalidate = std::function<QCoro::Task<>()>;

    // A catalogue that keeps handing out cursors is followed for at most this many pages.
    static constexpr int kMaxCataloguePages = 1000;

    // Subscribes to the connection's events at once.
    ChatAttachmentStore(QString chatId, ChatsApi &api, std::function<void()> onAccessLost,
                        Revalidate revalidate, RealtimeConnection &realtime,
                        TokenProvider sessionToken, QObject *parent = nullptr);
    ~ChatAttachmentStore() override;

    const CatalogueTab &tab(ChatAttachmentCategory category) const;

    // The first page, when the tab was never read or its last read failed.
    QCoro::Task<> open(ChatAttachmentCategory category);
    // The next page, when there is one and nothing of the tab is being read.
    QCoro::Task<> loadMore(ChatAttachmentCategory category);
    // From the start when the tab has no items, else the next page.
    QCoro::Task<> retry(ChatAttachmentCategory category);
    // Removes that attachment (or every entry of that message) from both tabs for good.
    void drop(const QString &attachmentId);
    void dropMessage(const QString &messageId);
    // Marks the store lost (once): both tabs empty, then the access-lost callback.
    void lost();
    // Empties both tabs.
    void forget();
    // Ends the store: the subscription is cut; reads still running complete without effect.
    void dispose();

    const QString &chatId() const { return m_chatId; }
    bool isAccessLost() const { return m_accessLost; }
    bool isDisposed() const { return m_disposed; }

signals:
    void changed();

private:
    struct Catalogue {
        CatalogueTab tab;
        SharedTask<> inFlight;
        CursorWalk walk{kMaxCataloguePages};
    };
    Catalogue &catalogue(ChatAttachmentCategory category);

    std::optional<QString> session() const;
    // Static: an answer that reaches a destroyed store asks only its QPointer.
    static bool alive(const QPointer<ChatAttachmentStore> &self)
    {
        return self && !self->m_disposed && !self->m_accessLost;
    }
    QCoro::Task<> read(ChatAttachmentCategory category, bool fromStart);
    QCoro::Task<> run(ChatAttachmentCategory category, bool fromStart);
    // Ends a read of the tab: both flags reset, with the failure's text when there is one.
    void stop(ChatAttachmentCategory category, std::optional<QString> error);
    bool isDropped(const ChatAttachmentEntry &entry) const;
    // Removes the entries that match from both tabs; notifies once when any went.
    void removeWhere(const std::function<bool(const ChatAttachmentEntry &)> &matches);
    void onEvent(const SocketEvent &event);
    void notify();

    QString m_chatId;
    ChatsApi &m_api;
    std::function<void()> m_onAccessLost;
    Revalidate m_revalidate;
    TokenProvider m_sessionToken;

    std::array<Catalogue, 2> m_catalogues;
    QSet<QString> m_droppedAttachments;
    QSet<QString> m_droppedMessages;
    bool m_accessLost = false;
    Subscriptions m_eventSubscription;
    bool m_disposed = false;
};

} // namespace quillora
