#pragma once
// The invite links of the workspace on screen: which body shows (forbidden, loading, error,
// list, empty), the cards with what each offers, copying a known link, the action sheet with
// share, resend and revoke (revoke only after a yes), the creation sheet, and every action
// error shown once as a failure toast. The members screen shows it as its invited tab.
//
// An invite link is a bearer credential: it reaches the clipboard or the mail program only on
// the person's own action and never a log.

#include "core/time/clock.h"
#include "features/workspace/presentation/invite_card_view.h"
#include "features/workspace/presentation/map_rows_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointF>
#include <QUrl>

#include <functional>
#include <optional>

namespace quillora {

class AuthRepository;
class Overlays;
class UrlOpener;
class WorkspaceInvitesStore;

class WorkspaceInvitesModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(bool canRead READ canRead NOTIFY changed)
    Q_PROPERTY(bool canWrite READ canWrite NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool creating READ creating NOTIFY changed)
    Q_PROPERTY(QObject *cards READ cards CONSTANT)
public:
    using CopyText = std::function<void(const QString &)>;

    WorkspaceInvitesModel(WorkspaceInvitesStore &store, AuthRepository &auth, Overlays &overlays,
                          UrlOpener &urls, CopyText copyText, Clock &clock, bool inPane = false,
                          QObject *parent = nullptr);
    ~WorkspaceInvitesModel() override;

    static QUrl createSheetSource();
    static QUrl actionSheetSource();

    // "forbidden", "loading", "error", "list", "empty".
    QString body() const;
    bool canRead() const;
    bool canWrite() const;
    QString errorText() const;
    bool creating() const;
    MapRowsModel *cards() const { return m_cards; }
    // The card of one invite as drawn now.
    std::optional<InviteCardView> cardOf(const QString &inviteId) const;

    // Each showing: reads the list again after this turn unless a load runs.
    Q_INVOKABLE void show();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void copy(const QString &inviteId);
    Q_INVOKABLE void openActions(const QString &inviteId);
    Q_INVOKABLE void createInvitation();
    // Re-reads the cards (their state and date lines depend on the time).
    Q_INVOKABLE void refreshCards();

    QCoro::Task<> runActions(QString inviteId);
    QCoro::Task<> runCreateInvitation();
    QCoro::Task<> runRevoke(QString inviteId);
    void dispose();

signals:
    void changed();

private:
    void onStore();
    std::optional<WorkspaceInvite> inviteOf(const QString &inviteId) const;
    InviteCardFlags flagsOf(const WorkspaceInvite &invite) const;
    std::optional<QString> linkOf(const QString &inviteId) const;

    WorkspaceInvitesStore &m_store;
    AuthRepository &m_auth;
    Overlays &m_overlays;
    UrlOpener &m_urls;
    CopyText m_copyText;
    Clock &m_clock;
    bool m_inPane = false;
    MapRowsModel *m_cards;
    QMetaObject::Connection m_storeConnection;
    QMetaObject::Connection m_authConnection;
    bool m_disposed = false;
};

} // namespace quillora
