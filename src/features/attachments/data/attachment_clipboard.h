#pragma once
// Puts an attachment's bytes on the system clipboard: a picture as a picture, any other file as
// a copy in the temporary folder ("quillora-clipboard", under its safe name) offered as a file.

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace quillora {

class AppPaths;

class AttachmentClipboard {
public:
    virtual ~AttachmentClipboard() = default;

    // Fails with AttachmentClipboardException: "Система не разрешила скопировать файл" when
    // the clipboard did not take the file, "Не удалось скопировать вложение" otherwise.
    virtual QCoro::Task<> write(QByteArray bytes, QString fileName, QString mimeType) = 0;
};

// The clipboard of the Qt application. A later copy under the same name replaces the earlier
// file (by an atomic rename, never by writing through a link). Decoding and file work run off
// the UI thread; the clipboard itself is touched on it.
class PlatformAttachmentClipboard final : public AttachmentClipboard {
public:
    explicit PlatformAttachmentClipboard(const AppPaths &paths);

    QCoro::Task<> write(QByteArray bytes, QString fileName, QString mimeType) override;

private:
    const AppPaths &m_paths;
};

} // namespace quillora
