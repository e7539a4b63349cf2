/*
 * Opens a camera and takes still frames from it. `open` chooses a device and a format, starts a
 * stream and waits until Qt reports it running or failed, then returns the stream or a refusal. Qt
 * reports through signals, so starting and capturing each feed a completer whose result is awaited
 * under a time limit. Once stopped, a stream stays stopped: it shows no video and refuses to
 * capture, and another `open` is needed.
 */
#include "features/attachments/data/device_camera_capture.h"

#include "core/async/completer.h"
#include "core/async/with_timeout.h"
#include "core/storage/sqlite_database.h"

#include <QBuffer>
#include <QCamera>
#include <QImage>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>

#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace quillora {

namespace {

// A task over a completer's result, so it can be bounded in time.
template<typename T>
QCoro::Task<T> awaitResult(typename Completer<T>::Future future)
{
    co_return co_await future;
}

// Empty bytes mean failure, either of the buffer or of the PNG encoder; `captureFrame` turns them
// into an exception.
QByteArray pngOf(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        return {};
    return bytes;
}

// One camera with its capture session. Lives on the UI thread; the sheet holds it through the
// session's shared pointer.
class QtCameraStream final : public CameraStream {
public:
    QtCameraStream(const QCameraDevice &device, const QCameraFormat &format, Clock &clock)
        : m_clock(clock)
    {
        m_camera = new QCamera(device);
        // A device that lists no formats yields a null one, and the choice is then left to Qt.
        if (!format.isNull())
            m_camera->setCameraFormat(format);
        m_capture = new QImageCapture;
        // The capture session only refers to the camera and the image capture; this class owns
        // both and deletes them.
        m_session.setCamera(m_camera);
        m_session.setImageCapture(m_capture);
    }

    ~QtCameraStream() override
    {
        // The order matters: m_session is a member and is destroyed after this body, so both
        // objects are detached from it before they are deleted.
        stop();
        m_session.setCamera(nullptr);
        m_session.setImageCapture(nullptr);
        delete m_capture;
        delete m_camera;
    }

    // None once the camera runs; otherwise the failure's text.
    QCoro::Task<std::optional<QString>> start()
    {
        // One completer takes either outcome: an empty optional when the camera becomes active,
        // the error's text when it fails. The handlers are connected before `start()` so that a
        // signal sent during that call is not lost.
        Completer<std::optional<QString>> started;
        QObject::connect(m_camera, &QCamera::activeChanged, m_camera, [started](bool active) mutable {
            if (active)
                started.complete(std::nullopt);
        });
        QObject::connect(m_camera, &QCamera::errorOccurred, m_camera,
                         [started](QCamera::Error, const QString &text) mutable {
                             // An empty text still has to count as a failure. The substitute holds
                             // none of the refusal keywords, so it is read as `failed`.
                             started.complete(text.isEmpty() ? QStringLiteral("camera failed") : text);
                         });
        auto future = started.future();
        m_camera->start();
        // A camera that became active inside `start()` needs no wait.
        if (m_camera->isActive())
            co_return std::nullopt;
        try {
            const std::optional<QString> failure =
                co_await withTimeout(awaitResult<std::optional<QString>>(future),
                                     DeviceCameraCapture::kStartLimit, m_clock);
            co_return failure;
        } catch (const TimeoutException &) {
            // This text and the next hold no refusal keyword either, so a camera that stays silent
            // for ten seconds is reported as `failed`, not as denied or missing.
            co_return QStringLiteral("the camera did not start");
        } catch (const BrokenPromiseException &) {
            co_return QStringLiteral("the camera went away");
        }
    }

    bool hasVideo() const override { return !m_stopped && m_camera->isActive(); }

    void setVideoSink(QVideoSink *sink) override
    {
        // After a stop the sink stays detached, whatever the sheet still asks for.
        if (!m_stopped)
            m_session.setVideoSink(sink);
    }

    QCoro::Task<QByteArray> captureFrame() override
    {
        if (m_stopped || !m_capture->isReadyForCapture())
            throw std::runtime_error("the camera is not ready to take a frame");
        Completer<QImage> taken;
        QPointer<QImageCapture> capture(m_capture);
        // The id ties the signals to this request, so a frame or an error that belongs to another
        // capture is ignored.
        const int id = m_capture->capture();
        auto connections = std::make_shared<QList<QMetaObject::Connection>>();
        *connections << QObject::connect(m_capture, &QImageCapture::imageAvailable, m_capture,
                                         [taken, id](int frameId, const QVideoFrame &frame) mutable {
                                             if (frameId == id)
                                                 taken.complete(frame.toImage());
                                         });
        *connections << QObject::connect(m_capture, &QImageCapture::errorOccurred, m_capture,
                                         [taken, id](int frameId, QImageCapture::Error, const QString &text) mutable {
                                             // An error under -1 names no capture, so it is taken
                                             // as the failure of this one.
                                             if (frameId == id || frameId == -1)
                                                 taken.completeError(std::runtime_error(text.toStdString()));
                                         });
        auto future = taken.future();
        QImage frame;
        // The exception is held until both handlers are disconnected. Otherwise each failed or
        // timed-out capture would leave two more connections on m_capture.
        std::exception_ptr failure;
        try {
            frame = co_await withTimeout(awaitResult<QImage>(future),
                                         DeviceCameraCapture::kCaptureLimit, m_clock);
        } catch (...) {
            failure = std::current_exception();
        }
        for (const auto &connection : *connections)
            QObject::disconnect(connection);
        if (failure)
            std::rethrow_exception(failure);
        if (frame.isNull())
            throw std::runtime_error("the camera gave an empty frame");
        // The task carries its own reference to the image and touches nothing of the stream, so
        // encoding does not depend on the camera's state.
        auto encode = [frame] { return pngOf(frame); };
        const QByteArray bytes = co_await runBlocking(std::move(encode));
        if (bytes.isEmpty())
            throw std::runtime_error("the frame could not be encoded");
        co_return bytes;
    }

    void stop() override
    {
        if (m_stopped)
            return;
        // Set before anything else, so a repeated call, including the destructor's, returns at
        // once.
        m_stopped = true;
        m_session.setVideoSink(nullptr);
        m_camera->stop();
    }

private:
    Clock &m_clock;
    QMediaCaptureSession m_session;
    QCamera *m_camera = nullptr;
    QImageCapture *m_capture = nullptr;
    bool m_stopped = false;
};

} // namespace

DeviceCameraCapture::DeviceCameraCapture(Clock &clock) : m_clock(clock) {}

CameraVideoConstraints DeviceCameraCapture::videoConstraints(CameraFacing facing)
{
    return CameraVideoConstraints{facingMode(facing), 1920, 1080, false};
}

std::optional<QCameraDevice> DeviceCameraCapture::deviceFor(const QList<QCameraDevice> &inputs,
                                                            CameraFacing facing)
{
    if (inputs.isEmpty())
        return std::nullopt;
    const auto wanted = facing == CameraFacing::front ? QCameraDevice::FrontFace
                                                      : QCameraDevice::BackFace;
    for (const QCameraDevice &device : inputs) {
        if (device.position() == wanted)
            return device;
    }
    // The facing is a wish, not a requirement: a desktop's one camera serves both.
    for (const QCameraDevice &device : inputs) {
        if (device.isDefault())
            return device;
    }
    // Reached when no input is marked as default; the check for an empty list above makes taking
    // the first one valid.
    return inputs.constFirst();
}

QCameraFormat DeviceCameraCapture::nearestFormat(const QList<QCameraFormat> &formats, QSize ideal)
{
    QCameraFormat best;
    // The largest int as a start lets the first format of the list replace the null one.
    int bestDistance = std::numeric_limits<int>::max();
    for (const QCameraFormat &format : formats) {
        const QSize size = format.resolution();
        // For an ideal of 1920 x 1080, 1280 x 720 scores 640 + 360 = 1000, 3840 x 2160 scores 1920
        // + 1080 = 3000 and 1920 x 1440 scores 0 + 360 = 360, so the last is chosen.
        const int distance = std::abs(size.width() - ideal.width())
                             + std::abs(size.height() - ideal.height());
        // Strictly less, so among formats of equal distance, such as one resolution at several
        // frame rates, the first listed stays.
        if (distance < bestDistance) {
            best = format;
            bestDistance = distance;
        }
    }
    return best;
}

QCoro::Task<CameraSession> DeviceCameraCapture::open(CameraFacing facing)
{
    const QList<QCameraDevice> inputs = QMediaDevices::videoInputs();
    const auto device = deviceFor(inputs, facing);
    if (!device)
        co_return CameraSession{nullptr, CameraRefusal::missing, false};
    const CameraVideoConstraints wish = videoConstraints(facing);
    const QCameraFormat format =
        nearestFormat(device->videoFormats(), QSize(wish.idealWidth, wish.idealHeight));
    auto stream = std::make_shared<QtCameraStream>(*device, format, m_clock);
    const std::optional<QString> failure = co_await stream->start();
    if (failure) {
        stream->stop();
        co_return CameraSession{nullptr, cameraRefusalFromText(*failure), false};
    }
    // The camera can have gone inactive between the start signal and this point; such a stream is
    // not handed out.
    if (!stream->hasVideo()) {
        stream->stop();
        co_return CameraSession{nullptr, CameraRefusal::missing, false};
    }
    // Counts the inputs whatever side they face, so two cameras on the same side also allow
    // switching.
    co_return CameraSession{stream, std::nullopt, inputs.size() > 1};
}

} // namespace quillora
