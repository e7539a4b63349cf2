#pragma once
// The rules of a video's tile in a message: its state (ready to play, blocked by the server's
// scan or upload, or still on its way), its label and caption, its size in the column, and its
// preview picture. The preview is fetched when the attachment has one and again when its address
// changes, so a video just sent shows the preview the server adds later. The preview's bytes are
// measured once per attachment id (the shared media sizes), so the tile takes the video's real
// proportions; a running measurement is cancelled when the tile goes.

#include "core/async/operation_fence.h"
#include "features/attachments/data/media_shapes.h"
#include "features/attachments/domain/attachment.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QUrl>

#include <optional>

namespace quillora {

class AttachmentsScope;

namespace video_tile_texts {
inline const QString kBlocked = QStringLiteral("Видео не прошло проверку безопасности");
inline const QString kPlay = QStringLiteral("Воспроизвести видео");
inline const QString kSending = QStringLiteral("Видео отправляется");
} // namespace video_tile_texts

class VideoTileViewModel : public QObject {
    Q_OBJECT
    // "ready", "blocked" or "pending".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    Q_PROPERTY(QSizeF size READ size NOTIFY changed)
    Q_PROPERTY(QUrl previewSource READ previewSource NOTIFY changed)
    Q_PROPERTY(bool previewLoading READ previewLoading NOTIFY changed)

public:
    // `scope` may be none: the preview then fails ("Файл недоступен") and the tile stays plain.
    VideoTileViewModel(AttachmentsScope *scope, MediaShapes &shapes, QObject *parent = nullptr);
    ~VideoTileViewModel() override;

    void setAttachment(const Attachment &attachment);
    const std::optional<Attachment> &attachment() const { return m_attachment; }
    Q_INVOKABLE void setWindowWidth(double width);
    // The column's width; the tile is at most this wide.
    Q_INVOKABLE void setAvailableWidth(double width);

    QString state() const;
    bool isReady() const { return state() == QLatin1String("ready"); }
    QString label() const;
    QString caption() const;
    QSizeF size() const;
    QUrl previewSource() const;
    bool previewLoading() const { return m_previewLoading; }
    bool previewFailed() const { return m_previewFailed; }
    QString previewUrl() const { return m_previewUrl; }

    // The tile went: the measurement is cancelled and nothing running touches the model.
    void dispose();

signals:
    void changed();

private:
    void startPreview();
    QCoro::Task<> fetchPreview(quint64 generation, QString id, QString url);
    void measure(const QString &id, const QByteArray &bytes);
    void notify();

    QPointer<AttachmentsScope> m_scope;
    MediaShapes &m_shapes;
    std::optional<Attachment> m_attachment;
    double m_windowWidth = 1280;
    double m_availableWidth = 1e9;
    OperationFence m_previews;
    QString m_previewUrl;
    bool m_previewLoading = false;
    bool m_previewFailed = false;
    bool m_hasPreviewBytes = false;
    std::optional<MediaMeasurement> m_measurement;
    bool m_disposed = false;
};

} // namespace quillora
