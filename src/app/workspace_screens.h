#pragma once
// Makes the view models of the workspace screens over the composition root's services: the
// members screen (with its invites tab), the switcher, the onboarding gate, the creation form
// of the "/workspace/create" route, and the one invite offer over the window. The scopes of
// these screens (the member list, the invite list, the workspaces client with the session
// token and the revalidation) are the root's.

#include "core/platform/desktop_url_opener.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace quillora {

class InviteOfferModel;
class QuilloraApp;

class WorkspaceScreens {
public:
    explicit WorkspaceScreens(QuilloraApp &root);
    ~WorkspaceScreens();

    // Each owned by `owner` (the page that shows it); null without the window's overlays (and
    // for the switcher its page stack).
    QObject *newMembers(QObject *owner, bool inPane);
    QObject *newSwitcher(QObject *owner);
    QObject *newOnboarding(QObject *owner);
    QObject *newCreation(QObject *owner);
    InviteOfferModel *inviteOffer();

private:
    QuilloraApp &m_root;
    DesktopUrlOpener m_urls;
    std::unique_ptr<InviteOfferModel> m_offer;
};

} // namespace quillora
