#pragma once
// Writes the bytes of an attachment that a screen has already fetched into the person's
// downloads folder under a safe name that is not taken yet, and reports where. The saved file is
// never opened by itself: opening it is the person's own action.

#include <QByteArray>
#include <QCoroTask>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

namespace quillora {

class AppPaths;
class Clock;

class AttachmentSaver {
public:
    virtual ~AttachmentSaver() = default;

    // Writes `bytes` under `fileName` (made safe here) and gives the full path of the new file.
    // `anchor` is the screen rectangle of the control that asked (none before it has a size) and
    // `mimeType` the bytes' content type; desktop savers do not use them. Fails with
    // AttachmentSaveException when the file cannot be written.
    virtual QCoro::Task<QString> save(QByteArray bytes, QString fileName,
                                      std::optional<QRectF> anchor, QString mimeType) = 0;
};

// The desktop saver: the downloads folder, else "Quillora" in the documents folder. Names are
// created exclusively, so a file or link that appears meanwhile is never written through:
// "report.pdf", then "report (1).pdf" ... "report (999).pdf", then "report (<microseconds>).pdf".
// All file work runs off the UI thread.
class IoAttachmentSaver final : public AttachmentSaver {
public:
    IoAttachmentSaver(const AppPaths &paths, Clock &clock);

    QCoro::Task<QString> save(QByteArray bytes, QString fileName, std::optional<QRectF> anchor,
                              QString mimeType) override;

private:
    const AppPaths &m_paths;
    Clock &m_clock;
};

// The platform's saver.
std::unique_ptr<AttachmentSaver> createAttachmentSaver(const AppPaths &paths, Clock &clock);

} // namespace quillora
