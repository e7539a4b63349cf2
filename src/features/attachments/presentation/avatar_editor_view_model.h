#pragma once
// The avatar editor's rules: the chosen picture is read and decoded off the UI thread, the person
// drags and zooms it under the round mask (the crop geometry keeps it covering the stage), and
// applying draws the framed square into a 512 x 512 PNG, kept as "avatar.png" in the client's
// private upload folder. A render that fails returns to ready, so the person can try again.

#include "features/attachments/domain/avatar_crop.h"
#include "features/attachments/domain/picked_file.h"

#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QPointF>

#include <functional>
#include <optional>

namespace quillora {

class AttachmentStagingFolder;
class Overlays;

namespace avatar_editor_texts {
inline const QString kUnreadable = QStringLiteral("Не удалось открыть изображение");
} // namespace avatar_editor_texts

inline const QString kAvatarFileName = QStringLiteral("avatar.png");

class AvatarEditorViewModel : public QObject {
    Q_OBJECT
    // "loading", "ready", "failed" or "busy".
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(double zoom READ zoom NOTIFY changed)
    Q_PROPERTY(QPointF pan READ pan NOTIFY changed)
    Q_PROPERTY(bool canApply READ canApply NOTIFY changed)
    Q_PROPERTY(bool canCancel READ canCancel NOTIFY changed)

public:
    enum class Phase { loading, ready, failed, busy };

    // The side of the stage for an area of `width` x `height`: the shorter side less 48, kept
    // within 120 to 520.
    Q_INVOKABLE static double stageSideFor(double width, double height);

    // Draws `rect` of `picture` into a 512 x 512 PNG; empty when it cannot.
    using Render = std::function<QByteArray(QImage picture, QRectF rect)>;

    // `staging` (may be null: then applying gives nothing) outlives the model.
    AvatarEditorViewModel(PickedFile file, AttachmentStagingFolder *staging,
                          QObject *parent = nullptr);
    // With another renderer (tests).
    AvatarEditorViewModel(PickedFile file, AttachmentStagingFolder *staging, Render render,
                          QObject *parent = nullptr);

    // The standard render: the framed square drawn with smooth scaling into 512 x 512, as PNG.
    static QByteArray renderAvatar(QImage picture, QRectF rect);

    // Reads and decodes the file (off the UI thread); ready or failed afterwards.
    QCoro::Task<> open();

    Phase phaseValue() const { return m_phase; }
    QString phase() const;
    double zoom() const { return m_zoom; }
    QPointF pan() const { return m_pan; }
    bool canApply() const { return m_phase == Phase::ready; }
    bool canCancel() const { return m_phase != Phase::busy; }
    const QImage &picture() const { return m_picture; }
    AvatarCrop crop() const;
    // The framed square of the picture, in picture pixels.
    QRectF frame() const { return crop().rectFor(m_pan, m_zoom); }

    // The stage's side at the last layout.
    Q_INVOKABLE void setStageSide(double side);
    double stageSide() const { return m_stageSide; }
    // A drag or pinch: its start, then each update with the pan offset since the start and the
    // scale factor since the start.
    Q_INVOKABLE void beginGesture();
    Q_INVOKABLE void updateGesture(QPointF offset, double factor);
    // A wheel turn: up zooms in by 1.1, down zooms out; the stage's centre stays in place.
    Q_INVOKABLE void wheel(double deltaY);
    // Keys: the arrows move the picture, + and - zoom.
    Q_INVOKABLE void panBy(QPointF offset);
    Q_INVOKABLE void zoomBy(double factor);

    // Draws the framed square and keeps it as "avatar.png"; none when it cannot be made (the
    // editor is ready again) or the editor was closed meanwhile.
    QCoro::Task<std::optional<PickedFile>> apply();
    // For the page: applies, and on success keeps the file and says `applied`.
    Q_INVOKABLE void requestApply();
    const std::optional<PickedFile> &result() const { return m_result; }
    // The editor went: nothing that is still running touches it afterwards.
    void close();
    bool isClosed() const { return m_closed; }

signals:
    void changed();
    void applied();

private:
    void move(QPointF offset, double factor);
    void notify();

    PickedFile m_file;
    AttachmentStagingFolder *m_staging;
    Render m_render;
    Phase m_phase = Phase::loading;
    QImage m_picture;
    double m_stageSide = 0;
    double m_zoom = 1;
    QPointF m_pan;
    double m_gestureZoom = 1;
    QPointF m_gesturePan;
    std::optional<PickedFile> m_result;
    bool m_closed = false;
};

QString avatarEditorSource();

// Opens the editor over the whole window for `file` and gives the framed "avatar.png", or none
// when the person cancelled or chose another picture. `opened` is told the editor's model as
// the layer opens.
QCoro::Task<std::optional<PickedFile>> showAvatarEditor(
    Overlays &overlays, PickedFile file, AttachmentStagingFolder *staging,
    std::function<void(AvatarEditorViewModel &)> opened = {});

} // namespace quillora
