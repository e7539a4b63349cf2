#pragma once
// The guest invites of one private group, on the add-members dialog's second side: which body
// shows (a list, loading, the load failure, the empty message, or the closed message to a
// member who may not read the list), the invite cards with copy, resend and revoke (revoke only
// after "Отозвать"), the create sheet (a link for anyone, or an e-mail invite for one address,
// valid 7 days), and every action error of the store shown once as a failure toast.
// GuestInvitesPanel.qml and GuestInviteSheet.qml lay it out.
//
// An invite link is a bearer credential: it reaches the clipboard only by the person's own
// click and never a log.

#include "core/time/clock.h"
#include "features/workspace/presentation/invite_card_view.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace quillora {

class MapRowsModel;
class Overlays;
class TextClipboard;
class WorkspaceInvitesStore;

inline constexpr int kGuestInviteLabelMaxCodePoints = 120;
inline constexpr std::chrono::seconds kGuestInviteExpiry{604'800};

namespace guest_invite_texts {
inline const QString kLinkKind = QStringLiteral("Ссылка для любого, у кого она будет");
inline const QString kMailKind = QStringLiteral("Уйдёт письмом и сработает только у этого адреса");
inline const QString kClosedInviter =
    QStringLiteral("Позвать гостя можно, а список приглашений этой группы вам не открыт.");
inline const QString kClosedReader = QStringLiteral("Приглашения этой группы вам не открыты.");
inline const QString kLinkCopied = QStringLiteral("Ссылка скопирована");
} // namespace guest_invite_texts

// The e-mail rule of the create sheet (on the trimmed text).
bool guestInvitePlausible(const QString &email);
// The kind line under the e-mail field.
QString guestInviteKindLine(const QString &email);
// The sheet may create: a blank e-mail (a link) or a plausible one.
bool guestInviteReady(const QString &email);
// The note as the field keeps it: at most 120 code points.
QString guestInviteNoteFitted(const QString &note);

class GuestInvitesViewModel : public QObject {
    Q_OBJECT
    // "loading", "error", "list", "empty" or "closed".
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(bool canRead READ canRead CONSTANT)
    Q_PROPERTY(bool canInvite READ canInvite CONSTANT)
    Q_PROPERTY(bool creating READ creating NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(QString closedText READ closedText CONSTANT)
    Q_PROPERTY(QObject *cards READ cardsObject CONSTANT)
    Q_PROPERTY(int labelLimit READ labelLimit CONSTANT)

public:
    GuestInvitesViewModel(WorkspaceInvitesStore &store, bool canRead, bool canInvite,
                          Overlays &overlays, std::shared_ptr<TextClipboard> clipboard,
                          Clock &clock, QObject *parent = nullptr);
    ~GuestInvitesViewModel() override;

    static QUrl sheetSource();
    static QUrl revokeQuestionSource();
    static QUrl actionSheetSource();

    QString body() const;
    bool canRead() const { return m_canRead; }
    bool canInvite() const { return m_canInvite; }
    bool creating() const;
    QString errorText() const;
    QString closedText() const;
    QObject *cardsObject() const;
    MapRowsModel *cards() const { return m_cards; }
    int labelLimit() const { return kGuestInviteLabelMaxCodePoints; }
    // The ids of the cards shown, in order.
    QStringList cardIds() const;
    std::optional<InviteCardView> cardOf(const QString &inviteId) const;

    // After the first frame: reads the list when the member may see it.
    Q_INVOKABLE void show();
    Q_INVOKABLE void reload();
    Q_INVOKABLE void copy(const QString &inviteId);
    Q_INVOKABLE void create();
    Q_INVOKABLE void openActions(const QString &inviteId);
    Q_INVOKABLE void refreshCards();
    // The sheet's rules, for its fields.
    Q_INVOKABLE QString kindLine(const QString &email) const { return guestInviteKindLine(email); }
    Q_INVOKABLE bool ready(const QString &email) const { return guestInviteReady(email); }

    QCoro::Task<> runCreate();
    QCoro::Task<> runRevoke(QString inviteId);
    QCoro::Task<> runActions(QString inviteId);
    void dispose();

signals:
    void changed();

private:
    void onStore();
    std::vector<WorkspaceInvite> shownInvites() const;
    std::optional<WorkspaceInvite> inviteOf(const QString &inviteId) const;
    std::optional<QString> linkOf(const QString &inviteId) const;
    InviteCardFlags flagsOf(const WorkspaceInvite &invite) const;

    QPointer<WorkspaceInvitesStore> m_store;
    bool m_canRead = false;
    bool m_canInvite = false;
    Overlays &m_overlays;
    std::shared_ptr<TextClipboard> m_clipboard;
    Clock &m_clock;
    MapRowsModel *m_cards;
    QMetaObject::Connection m_storeConnection;
    bool m_disposed = false;
};

} // namespace quillora
