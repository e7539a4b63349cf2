#pragma once
// Makes the gazebo screens' models over the composition root's services: the gazebos list in
// the three places the home shows it, the invite sheet of a call, the invitations the call
// screen sends through, and the accept flow of an invitation card. It also shows the running
// call when an accepted invitation finds the person already in its gazebo: through the home
// that the window shows, else by taking every pushed page off.

#include "features/gazebos/domain/gazebo_invitation_message.h"
#include "features/gazebos/presentation/gazebo_invitation_card_state.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

namespace quillora {

class GazeboCallInvites;
class GazeboInvitationAcceptFlow;
class HomeViewModel;
class QuilloraApp;

class GazeboScreens {
public:
    explicit GazeboScreens(QuilloraApp &root);
    ~GazeboScreens();

    // The home whose action shows the running call (the last one a page made).
    void setHome(HomeViewModel *home) { m_home = home; }

    // The gazebos list for `home`, owned by `owner`. `besideCall`: the wide layout's list next
    // to the call pane (a click switches the pane's gazebo, the row of that gazebo is
    // highlighted and the rows count their people); otherwise the compact calls section or a
    // page (a click joins). Null without the window's overlays and page stack.
    QObject *newGazebosScreen(HomeViewModel *home, QObject *owner, bool besideCall);
    // The invite sheet's model over the directory, without the people of `excludedUserIds`,
    // open at once and owned by `owner`.
    QObject *newInviteSheet(QObject *owner, const QStringList &excludedUserIds);
    // What the call screen invites through; null without a root.
    GazeboCallInvites *callInvites();
    // The accept flow of the invitation cards (one for every card); null without the window's
    // overlays.
    GazeboInvitationAcceptFlow *acceptFlow();
    // Accepts an invitation of a chat message through the accept flow.
    void accept(const GazeboInvitationMessage &invitation);
    // An invitation card's inputs with what the controller and the call report for it.
    GazeboInvitationCardInputs invitationCardInputs(GazeboInvitationCardInputs inputs);
    // Shows the running call: the home's action when a home is shown, else the first page.
    void revealExistingCall();
    // The recordings of a gazebo as a page: its list, or the session `sessionId` (summary tab
    // first with `showSummary`). Ids that cannot be a path segment open nothing (false).
    bool openRecordings(const QString &gazeboId, const std::optional<QString> &sessionId,
                        bool showSummary);
    // The recordings tab of the group chat `chatId`, owned by `owner`; a row opens the history
    // on its session. Null without the window's overlays.
    QObject *newGroupRecordings(QObject *owner, const QString &chatId, bool canManage);

private:
    class CallInvites;

    QuilloraApp &m_root;
    QPointer<HomeViewModel> m_home;
    std::unique_ptr<CallInvites> m_callInvites;
    std::unique_ptr<GazeboInvitationAcceptFlow> m_acceptFlow;
};

} // namespace quillora
