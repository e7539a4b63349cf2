#pragma once
// Pasting into a chat: the files on the system clipboard, else the picture on it. A picture
// exists only in memory, so it is encoded as PNG and kept in the client's private upload folder
// under a fresh name; the person sees it as "Вставленное изображение.png".

#include "features/attachments/domain/picked_file.h"

#include <QCoroTask>
#include <QList>

namespace quillora {

class AttachmentStagingFolder;

inline const QString kPastedPictureName = QStringLiteral("Вставленное изображение.png");

class PlatformClipboardAttachments {
public:
    // `staging` (may be null: then no picture can be pasted) outlives the reader.
    explicit PlatformClipboardAttachments(AttachmentStagingFolder *staging);

    // The clipboard's local files that exist (others are skipped); when there is none, the
    // picture as one stashed file; empty when the clipboard holds neither or cannot be read.
    QCoro::Task<QList<PickedFile>> read();

private:
    AttachmentStagingFolder *m_staging;
};

} // namespace quillora
