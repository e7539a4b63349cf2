#pragma once
// Makes the group information screen's view model over a home group pane and the composition
// root: the pane's stores, people, bots and actions as its inputs (handed again whenever the
// pane or the directory changes), the window's overlays, the clipboard, the photo viewer, the
// colleagues' profile card, and a group photo uploader with the avatar editor as its framing
// step.

#include <QObject>

namespace quillora {

class AttachmentsScope;
class QuilloraApp;

// Bound to `pane` (a GroupInfoPaneViewModel); owned by `owner`. Null without the window's
// overlays or without a group pane. `attachments` (may be null) opens the group's photo.
QObject *newGroupInfoScreen(QuilloraApp &root, QObject *pane, AttachmentsScope *attachments,
                            QObject *owner);

} // namespace quillora
