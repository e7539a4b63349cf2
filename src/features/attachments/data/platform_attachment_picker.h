#pragma once
// The file picker of the upload tray and of the avatar editors: the platform's file dialog, with
// several files at once and, for photos and videos, only their extensions; an avatar's dialog
// offers only the picture types an avatar takes. Each chosen file is described from the disk
// off the UI thread.

#include "features/attachments/domain/attachment_enums.h"
#include "features/attachments/domain/picked_file.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

namespace quillora {

class FileDialogPort;

class PlatformAttachmentPicker {
public:
    // The extensions the dialog offers for `AttachmentKind::media`, lower case.
    static const QStringList &mediaExtensions();
    // The dialog's filters for a kind: none for documents (every file).
    static QStringList nameFilters(AttachmentKind kind);
    // The extensions of the pictures an avatar takes (JPEG, PNG, WebP), lower case, and the
    // one filter of an avatar's dialog made of them.
    static const QStringList &pictureExtensions();
    static QStringList pictureFilters();

    // `dialogs` outlives the picker.
    explicit PlatformAttachmentPicker(FileDialogPort &dialogs);

    // The chosen files in the dialog's order; empty when the person cancelled. A file the dialog
    // gave no local path for has an empty locator; one whose length cannot be read has size 0
    // (the tray refuses both). A failure of the dialog is raised.
    QCoro::Task<QList<PickedFile>> pick(AttachmentKind kind);
    // The same for a picture of a person or a group: the dialog, under `title`, offers only the
    // picture types an avatar takes. A file typed in by path may still be of another type.
    QCoro::Task<QList<PickedFile>> pickPicture(QString title);

private:
    QCoro::Task<QList<PickedFile>> choose(QString title, QStringList filters);

    FileDialogPort &m_dialogs;
};

} // namespace quillora
