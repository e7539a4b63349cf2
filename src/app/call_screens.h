#pragma once
// Makes the call screens' view models over the composition root's call: the call screen (the
// compact layout's page or the wide layout's pane) and the mini call card of the home. The
// capture sources of the screen-share picker are this desktop's (listed by the host program on
// Windows, by Qt elsewhere); the invite buttons invite
// through the gazebo screens' sheet and invitation controller.

#include <QObject>

#include <memory>

namespace quillora {

class CaptureSourceService;
class GazeboCallInvites;
class HomeViewModel;
class QuilloraApp;

class CallScreens {
public:
    // `invites` outlives every screen made here (the app scope keeps both).
    CallScreens(QuilloraApp &root, GazeboCallInvites *invites);
    ~CallScreens();

    // A GazeboCallScreenModel owned by `owner` (the page or pane); the page form pops the
    // window's top page when it closes itself. Null without the window's overlays and pages.
    QObject *newCallScreen(QObject *owner, bool embedded);
    // A GazeboMiniCallOverlayModel owned by `owner`; its open area opens the call through
    // `home`.
    QObject *newMiniCall(QObject *owner, HomeViewModel *home);

private:
    QuilloraApp &m_root;
    GazeboCallInvites *m_invites;
    std::unique_ptr<CaptureSourceService> m_captureSources;
};

} // namespace quillora
