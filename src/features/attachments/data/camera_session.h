#pragma once
// The camera as the camera sheet uses it: open a stream for a facing, show it, take one frame,
// stop it. `CameraPort` is the seam: DeviceCameraCapture over Qt Multimedia in the product, a
// scripted camera in tests.

#include "core/util/enum_names.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class QVideoSink;

namespace quillora {

// Why no camera stream could be opened.
enum class CameraRefusal {
    denied,  // the system or the person refused access
    missing, // no usable camera
    failed,  // anything else
};
QUILLORA_ENUM_NAMES(CameraRefusal,
                    {CameraRefusal::denied, "denied"},
                    {CameraRefusal::missing, "missing"},
                    {CameraRefusal::failed, "failed"});

// The refusal a failure's text tells, compared in lower case: "notallowed", "permission" or
// "denied" -> denied; else "notfound", "no device" or "notreadable" -> missing; else failed.
CameraRefusal cameraRefusalFromText(const QString &text);

enum class CameraFacing {
    front,
    back,
};
QUILLORA_ENUM_NAMES(CameraFacing, {CameraFacing::front, "front"}, {CameraFacing::back, "back"});

// The facing mode a request asks for: "user" for the front camera, "environment" for the back.
QString facingMode(CameraFacing facing);
CameraFacing otherFacing(CameraFacing facing);

// What opening a camera asks for: the facing, and a resolution near 1920 x 1080 (ideal values,
// not requirements), video only.
struct CameraVideoConstraints {
    QString facingMode;
    int idealWidth = 1920;
    int idealHeight = 1080;
    bool audio = false;

    bool operator==(const CameraVideoConstraints &) const = default;
};

// One open camera stream (video only).
class CameraStream {
public:
    virtual ~CameraStream() = default;

    virtual bool hasVideo() const = 0;
    // Draws the live picture into `sink` (a QML VideoOutput's); null draws it nowhere.
    virtual void setVideoSink(QVideoSink *sink) = 0;
    // One frame of the picture as PNG bytes. Raises when no frame could be taken.
    virtual QCoro::Task<QByteArray> captureFrame() = 0;
    // Stops every track and lets the device go; later calls do nothing.
    virtual void stop() = 0;
};

struct CameraSession {
    std::shared_ptr<CameraStream> stream; // null when the camera could not be opened
    std::optional<CameraRefusal> refusal; // set exactly when there is no stream
    bool canSwitch = false;               // the device has more than one camera
};

class CameraPort {
public:
    virtual ~CameraPort() = default;
    // Never raises: a failure is a session without a stream and with its refusal.
    virtual QCoro::Task<CameraSession> open(CameraFacing facing) = 0;
};

} // namespace quillora
