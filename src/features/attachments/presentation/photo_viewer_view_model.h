#pragma once
// The rules of the full-window photo viewer: one download through the attachments scope, the
// saved file named after the type read from the bytes, and the notice of a save. And how an album
// opens: a pager over its items, or a single viewer or player when there is nothing to page.

#include "features/attachments/domain/attachment.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QUrl>

#include <optional>

namespace quillora {

class AttachmentsScope;

namespace photo_viewer_texts {
inline const QString kUndecodable = QStringLiteral("Не удалось показать изображение");
inline const QString kSaveFailed = QStringLiteral("Не удалось сохранить файл");
inline const QString kSavedPrefix = QStringLiteral("Фото сохранено: ");
} // namespace photo_viewer_texts

// The viewer's pointer rules: zoom stays within 0.8 to 6; a view counts as fitted below 1.01; a
// click beside the picture closes unless the pointer moved more than 18 px; a downward drag of
// the fitted picture (0 to 400 px) closes past 110 px or 700 px/s and fades it meanwhile.
namespace photo_viewer_gestures {
inline constexpr double kMinZoom = 0.8;
inline constexpr double kMaxZoom = 6;
inline constexpr double kFitted = 1.01;
inline constexpr double kDoubleClickZoom = 2.5;
inline constexpr double kTapSlop = 18;
inline constexpr double kMaxDrag = 400;
inline constexpr double kCloseOffset = 110;
inline constexpr double kCloseSpeed = 700;
double clampZoom(double zoom);
bool isFitted(double zoom);
bool clickCloses(double moved, bool besidePicture);
double dragOffset(double offset, double delta);
bool dragCloses(double offset, double downwardSpeed);
double dragOpacity(double offset);
} // namespace photo_viewer_gestures

// What tapping an album item opens.
struct GalleryOpening {
    enum class Kind { pager, photo, video };
    Kind kind = Kind::photo;
    int start = 0; // the pager's first page
};

// A pager when the album holds two or more items and the tapped one is among them (by id);
// otherwise the tapped item alone: the player for a video, else the viewer.
GalleryOpening galleryOpening(const QList<Attachment> &items, const Attachment &tapped);

class PhotoViewerViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString failure READ failure NOTIFY changed)
    Q_PROPERTY(bool hasBytes READ hasBytes NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)

public:
    // `scope` may be none: the download then fails with "Файл недоступен".
    PhotoViewerViewModel(AttachmentsScope *scope, QString url, QString title,
                         std::optional<QString> fileName, QObject *parent = nullptr);
    ~PhotoViewerViewModel() override;

    // The download, once; later calls do nothing.
    Q_INVOKABLE void load();
    QCoro::Task<> loaded();

    QString title() const { return m_title; }
    bool loading() const { return m_loading; }
    QString failure() const { return m_failure.value_or(QString()); }
    bool hasBytes() const { return !m_bytes.isEmpty(); }
    const QByteArray &bytes() const { return m_bytes; }
    bool canSave() const { return m_scope && hasBytes() && !m_saving && !m_failure; }
    bool saving() const { return m_saving; }
    QString notice() const { return m_notice.value_or(QString()); }

    // The address the picture is drawn from (through the attachment image provider).
    Q_INVOKABLE QUrl pictureSource() const;
    Q_INVOKABLE double clampZoom(double zoom) const { return photo_viewer_gestures::clampZoom(zoom); }
    Q_INVOKABLE bool isFitted(double zoom) const { return photo_viewer_gestures::isFitted(zoom); }
    Q_INVOKABLE bool clickCloses(double moved, bool besidePicture) const
    {
        return photo_viewer_gestures::clickCloses(moved, besidePicture);
    }
    Q_INVOKABLE double dragOffset(double offset, double delta) const
    {
        return photo_viewer_gestures::dragOffset(offset, delta);
    }
    Q_INVOKABLE bool dragCloses(double offset, double downwardSpeed) const
    {
        return photo_viewer_gestures::dragCloses(offset, downwardSpeed);
    }
    Q_INVOKABLE double dragOpacity(double offset) const
    {
        return photo_viewer_gestures::dragOpacity(offset);
    }

    // The downloaded bytes could not be drawn.
    Q_INVOKABLE void pictureUndecodable();
    // Saves the bytes under the sniffed type's name; `anchor` is the page's screen rectangle.
    Q_INVOKABLE void save(QRectF anchor = {});
    QCoro::Task<> saveNow(std::optional<QRectF> anchor);

    // The page went: running work finishes without touching it.
    void close();

signals:
    void changed();

private:
    QCoro::Task<> download();
    void notify();

    QPointer<AttachmentsScope> m_scope;
    QString m_url;
    QString m_title;
    std::optional<QString> m_fileName;
    bool m_started = false;
    bool m_loading = true;
    std::optional<QString> m_failure;
    QByteArray m_bytes;
    bool m_saving = false;
    std::optional<QString> m_notice;
    bool m_closed = false;
};

} // namespace quillora
