#pragma once
// Makes the view models of the people screens over the composition root: the own profile
// screen over the root's profile store (the avatar editor as its framing step, the window's
// page stack for its back), and the direct chat's information screen over a home direct pane.

#include <QObject>

namespace quillora {

class AttachmentsScope;
class QuilloraApp;

// Started (bound to the store); owned by `owner`. Null without the window's overlays and page
// stack.
QObject *newProfileScreen(QuilloraApp &root, QObject *owner);

// Bound to `pane` (a DirectInfoPaneViewModel); owned by `owner`. Null without the window's
// overlays or without a direct pane. `attachments` (may be null) opens the contact's photo.
QObject *newDirectChatInfoScreen(QuilloraApp &root, QObject *pane, AttachmentsScope *attachments,
                                 QObject *owner);

} // namespace quillora
