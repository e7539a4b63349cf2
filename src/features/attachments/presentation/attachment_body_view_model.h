#pragma once
// The rules of one attachment's body in a message bubble: which body it is (a picture, the video
// view, a refused notice, a file row, an uploading notice), the picture's state, display size
// and download, and the file row's save. QML draws what this says.
//
// The picture's download starts when a ready picture is first placed and again only when a new
// attachment object for the same place changes its addresses or has just become ready; a
// changed address drops the old download's result. Its bytes are measured once per attachment
// id (the shared media sizes), so the display size follows the real proportions; the
// measurement outlives the bubble and only rebuilds one still shown. The file row saves one file
// at a time; a new save clears the old error.

#include "core/async/operation_fence.h"
#include "features/attachments/data/media_shapes.h"
#include "features/attachments/domain/attachment.h"
#include "features/attachments/presentation/attachment_body_rules.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QUrl>

#include <functional>
#include <optional>

namespace quillora {

class AttachmentsScope;
class Overlays;
class VideoTileViewModel;

class AttachmentBodyViewModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("features/attachments/presentation/video_tile_view_model.h")
    Q_PROPERTY(QString kind READ kindName NOTIFY changed)
    Q_PROPERTY(QString pictureState READ pictureStateName NOTIFY changed)
    Q_PROPERTY(QSizeF displaySize READ displaySize NOTIFY changed)
    // "loading" (no bytes, no failure yet), "failed" or "shown".
    Q_PROPERTY(QString picturePhase READ picturePhase NOTIFY changed)
    Q_PROPERTY(QString pictureFailure READ pictureFailure NOTIFY changed)
    // The address whose bytes are drawn, and a number that changes with each new download.
    Q_PROPERTY(QString pictureUrl READ pictureUrl NOTIFY changed)
    Q_PROPERTY(int pictureRevision READ pictureRevision NOTIFY changed)
    // The image address QML draws the downloaded bytes from (empty until they arrive).
    Q_PROPERTY(QUrl pictureSource READ pictureSource NOTIFY changed)
    Q_PROPERTY(QString localLocator READ localLocator NOTIFY changed)
    // The local file as an address for QML; empty without one.
    Q_PROPERTY(QUrl localSource READ localSource NOTIFY changed)
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    Q_PROPERTY(QString readableSize READ readableSize NOTIFY changed)
    Q_PROPERTY(QString downloadUrl READ downloadUrl NOTIFY changed)
    Q_PROPERTY(bool hasScope READ hasScope CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString saveError READ saveError NOTIFY changed)
    // The video tile's model for a video attachment (null for other kinds).
    Q_PROPERTY(quillora::VideoTileViewModel *videoTile READ videoTile NOTIFY changed)

public:
    // Opens the folder a file was saved in ("Показать в папке"); never the file itself.
    using RevealFolder = std::function<void(const QString &savedPath)>;

    // `scope` may be none: a picture then fails with "Файл недоступен" and the row cannot save.
    // `shapes` and `overlays` outlive the model.
    AttachmentBodyViewModel(AttachmentsScope *scope, MediaShapes &shapes, Overlays *overlays,
                            RevealFolder revealFolder, QObject *parent = nullptr);
    ~AttachmentBodyViewModel() override;

    // A new attachment object for this place (the first one starts the body).
    void setAttachment(const Attachment &attachment);
    const std::optional<Attachment> &attachment() const { return m_attachment; }
    Q_INVOKABLE void setWindowWidth(double width);

    AttachmentBodyKind kind() const;
    PictureState pictureState() const;
    QString kindName() const { return toName(kind()); }
    QString pictureStateName() const { return toName(pictureState()); }
    QSizeF displaySize() const;
    QString picturePhase() const;
    QString pictureFailure() const { return m_failure.value_or(QString()); }
    QString pictureUrl() const { return m_fetchedUrl; }
    int pictureRevision() const { return m_revision; }
    QUrl pictureSource() const;
    const QByteArray &pictureBytes() const { return m_bytes; }
    QString localLocator() const;
    QUrl localSource() const;
    QString fileName() const;
    QString readableSize() const;
    QString downloadUrl() const;
    bool hasScope() const { return m_scope != nullptr; }
    bool saving() const { return m_saving; }
    QString saveError() const { return m_saveError.value_or(QString()); }
    VideoTileViewModel *videoTile() const { return m_videoTile; }

    // The drawn picture could not be decoded.
    Q_INVOKABLE void pictureUndecodable();
    // The file row's tap: saves the file (one at a time; nothing without a scope or a session).
    // `anchor` is the row's rectangle in window coordinates, empty before it has a size.
    Q_INVOKABLE void save(QRectF anchor = {});

    // The bubble went: nothing of a running download or save touches the model afterwards.
    void dispose();
    bool isDisposed() const { return m_disposed; }

signals:
    void changed();

private:
    void startDownload();
    QCoro::Task<> download(quint64 generation, QString id, QString url);
    QCoro::Task<> runSave(Attachment attachment, std::optional<QRectF> anchor);
    void measure(const QString &id, const QByteArray &bytes);
    void notify();

    QPointer<AttachmentsScope> m_scope;
    MediaShapes &m_shapes;
    Overlays *m_overlays;
    RevealFolder m_revealFolder;
    std::optional<Attachment> m_attachment;
    double m_windowWidth = 1280;

    OperationFence m_downloads;
    QString m_fetchedUrl;
    QByteArray m_bytes;
    std::optional<QString> m_failure;
    int m_revision = 0;
    std::optional<MediaMeasurement> m_measurement;

    bool m_saving = false;
    std::optional<QString> m_saveError;
    VideoTileViewModel *m_videoTile = nullptr;
    bool m_disposed = false;
};

} // namespace quillora
