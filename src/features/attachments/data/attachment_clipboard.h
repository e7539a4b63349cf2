#pragma once
// Puts an attachment's bytes on the system clipboard: a picture as a picture, any other file as
// a copy offered as a file: under its safe name, in a subfolder of its own of the private
// clipboard folder ("quillora-clipboard" in the temporary folder, with the staging folder's
// owner and link checks and its sweep of stale copies).

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace quillora {

class AttachmentStagingFolder;

class AttachmentClipboard {
public:
    virtual ~AttachmentClipboard() = default;

    // Fails with AttachmentClipboardException: "Система не разрешила скопировать файл" when
    // the clipboard did not take the file, "Не удалось скопировать вложение" otherwise.
    virtual QCoro::Task<> write(QByteArray bytes, QString fileName, QString mimeType) = 0;
};

// The clipboard of the Qt application. Every copy is a new file: an earlier copy, still on the
// clipboard of another program perhaps, is never written through or replaced. Decoding and
// file work run off the UI thread; the clipboard itself is touched on it.
class PlatformAttachmentClipboard final : public AttachmentClipboard {
public:
    // `copies` is the clipboard folder (null without a temporary folder: a file cannot be
    // copied then); it outlives this.
    explicit PlatformAttachmentClipboard(AttachmentStagingFolder *copies);

    QCoro::Task<> write(QByteArray bytes, QString fileName, QString mimeType) override;

    // The clipboard folder of the temporary folder `temporary`.
    static QString folderIn(const QString &temporary);

private:
    AttachmentStagingFolder *m_copies;
};

} // namespace quillora
