#pragma once
// Writes the bytes of an attachment that a screen has already fetched into the person's
// downloads folder under a safe name that is not taken yet, and reports where. The saved file is
// never opened by itself: opening it is the person's own action.

#include <QByteArray>
#include <QCoroTask>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace quillora {

class AppPaths;
class Clock;
class FileOriginMarker;

class AttachmentSaver {
public:
    virtual ~AttachmentSaver() = default;

    // Writes `bytes` under `fileName` (made safe here) and gives the full path of the new file.
    // `anchor` is the screen rectangle of the control that asked (none before it has a size) and
    // `mimeType` the bytes' content type; desktop savers do not use them. `source` is the
    // address the bytes were fetched from: the file is marked as coming from its origin. Fails
    // with AttachmentSaveException when the file cannot be written.
    virtual QCoro::Task<QString> save(QByteArray bytes, QString fileName,
                                      std::optional<QRectF> anchor, QString mimeType,
                                      QUrl source) = 0;

    // The folder that downloads are streamed into before `place` (made when missing);
    // AttachmentSaveException or PlatformException when there is none.
    virtual QCoro::Task<QString> saveFolder() = 0;
    // Gives a finished download (a file in `saveFolder()`) its name under `fileName` (made safe
    // here) by renaming it, marked as coming from the origin of `source`, and gives its new full
    // path. The download is removed when it cannot be placed (AttachmentSaveException).
    virtual QCoro::Task<QString> place(QString downloaded, QString fileName, QUrl source) = 0;
};

// The desktop saver: the downloads folder, else "Quillora" in the documents folder. Names are
// created (or renamed to) exclusively, so a file or link that appears meanwhile is never written
// through or replaced:
// "report.pdf", then "report (1).pdf" ... "report (999).pdf", then "report (<microseconds>).pdf".
// Each saved file carries the mark of its origin (`marker`), where the file system keeps one.
// All file work runs off the UI thread.
class IoAttachmentSaver final : public AttachmentSaver {
public:
    IoAttachmentSaver(const AppPaths &paths, Clock &clock,
                      std::shared_ptr<const FileOriginMarker> marker);

    QCoro::Task<QString> save(QByteArray bytes, QString fileName, std::optional<QRectF> anchor,
                              QString mimeType, QUrl source) override;
    QCoro::Task<QString> saveFolder() override;
    QCoro::Task<QString> place(QString downloaded, QString fileName, QUrl source) override;

private:
    const AppPaths &m_paths;
    Clock &m_clock;
    std::shared_ptr<const FileOriginMarker> m_marker;
};

// The platform's saver, with the platform's mark of a file's origin.
std::unique_ptr<IoAttachmentSaver> createAttachmentSaver(const AppPaths &paths, Clock &clock);

} // namespace quillora
