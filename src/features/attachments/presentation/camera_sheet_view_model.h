#pragma once
// The camera sheet: a full-window page that opens the front camera, shows its live picture
// (mirrored for the front camera), switches between cameras when there are several, takes one
// frame, shows it for review, and ends with the frame's PNG bytes ("Отправить") or with none
// (the close button, Escape, or the page closed by other means). CameraSheet.qml only lays this
// object out.
//
// Every step after an await first asks whether the page is still shown; a stream that arrives
// for a page that has gone is stopped at once. The flipping and capturing flags keep a second
// switch or shot from starting while one runs, and no switch starts while a photo is reviewed.

#include "core/async/completer.h"
#include "features/attachments/data/camera_session.h"
#include "features/attachments/presentation/camera_preview.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QObject>

#include <memory>
#include <optional>

namespace quillora {

class Overlays;

inline const QString kCameraDeniedText = QStringLiteral(
    "Нет доступа к камере. Разрешите его в настройках телефона и попробуйте снова.");
inline const QString kCameraMissingText = QStringLiteral("Камеру не нашли.");
inline const QString kCameraFailedText =
    QStringLiteral("Не удалось включить камеру. Попробуйте ещё раз.");

class CameraSheetViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(quillora::CameraPreview *preview READ preview CONSTANT)
    Q_PROPERTY(View view READ view NOTIFY changed)
    Q_PROPERTY(QString refusalText READ refusalText NOTIFY changed)
    Q_PROPERTY(bool mirrored READ mirrored NOTIFY changed)
    Q_PROPERTY(bool showSwitch READ showSwitch NOTIFY changed)
    Q_PROPERTY(bool switchEnabled READ switchEnabled NOTIFY changed)
    Q_PROPERTY(QString switchLabel READ switchLabel NOTIFY changed)
    Q_PROPERTY(Controls controls READ controls NOTIFY changed)
    Q_PROPERTY(bool capturing READ capturing NOTIFY changed)
    Q_PROPERTY(QImage photo READ photo NOTIFY changed)

public:
    // The main picture, the first that applies.
    enum class View {
        Photo,   // the frame under review
        Spinner, // opening or switching
        Refusal, // no stream: the refusal's text
        Live,    // the camera's picture
    };
    Q_ENUM(View)
    // The bottom row.
    enum class Controls {
        None,    // neither a stream nor a photo
        Shutter, // "Снять"
        Review,  // "Переснять" and "Отправить"
    };
    Q_ENUM(Controls)

    // `camera` outlives the sheet; the sheet owns `preview`.
    CameraSheetViewModel(CameraPort &camera, std::unique_ptr<CameraPreview> preview,
                         QObject *parent = nullptr);
    ~CameraSheetViewModel() override;

    // Opens the front camera (the page has been built).
    void start();

    CameraPreview *preview() const { return m_preview.get(); }
    View view() const;
    QString refusalText() const;
    bool mirrored() const { return m_facing == CameraFacing::front; }
    bool showSwitch() const;
    bool switchEnabled() const { return !m_flipping; }
    QString switchLabel() const;
    Controls controls() const;
    bool capturing() const { return m_capturing; }
    QImage photo() const { return m_photoImage; }

    bool isShown() const { return m_shown; }
    bool opening() const { return m_opening; }
    bool flipping() const { return m_flipping; }
    CameraFacing facing() const { return m_facing; }
    bool hasStream() const { return m_stream != nullptr; }
    const std::optional<QByteArray> &photoBytes() const { return m_photo; }
    std::optional<CameraRefusal> refusal() const { return m_refusal; }

    // The switch button: the other camera, else the current one again.
    Q_INVOKABLE void flip();
    // The shutter: one frame; taps while a frame is being taken are ignored.
    Q_INVOKABLE void shoot();
    // "Переснять": back to the live picture, which kept running.
    Q_INVOKABLE void retake();
    // "Отправить": ends the sheet with the photo's bytes.
    Q_INVOKABLE void send();
    // The close button: ends the sheet with none.
    Q_INVOKABLE void close();
    // The page went by other means: ends with none unless already ended.
    void dispose();

    // The bytes of the photo sent, or none.
    Completer<std::optional<QByteArray>>::Future result() const { return m_result.future(); }

signals:
    void changed();
    // The sheet ended: the page closes.
    void closed();

private:
    QCoro::Task<> open();
    QCoro::Task<> switchTo(CameraFacing next);
    QCoro::Task<> capture(std::shared_ptr<CameraStream> stream);
    void finish(std::optional<QByteArray> bytes);
    static void stopStream(const std::shared_ptr<CameraStream> &stream);

    CameraPort &m_camera;
    std::unique_ptr<CameraPreview> m_preview;
    std::shared_ptr<CameraStream> m_stream;
    std::optional<CameraRefusal> m_refusal;
    bool m_opening = true;
    CameraFacing m_facing = CameraFacing::front;
    bool m_canSwitch = false;
    bool m_flipping = false;
    std::optional<QByteArray> m_photo;
    QImage m_photoImage;
    bool m_capturing = false;
    bool m_previewReady = false;
    bool m_started = false;
    bool m_shown = true;
    Completer<std::optional<QByteArray>> m_result;
};

// The source of the sheet's page.
QString cameraSheetSource();

// Opens the camera sheet as a full-window page over everything and gives the photo's bytes,
// or none when the page was closed without one.
QCoro::Task<std::optional<QByteArray>> takePhotograph(Overlays &overlays, CameraPort &camera,
                                                      CameraPreviewFactory preview);

} // namespace quillora
