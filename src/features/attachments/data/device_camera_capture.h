#pragma once
// The device's cameras through Qt Multimedia: QCamera on the QCameraDevice whose position
// matches the facing (front: the user's side), in the format nearest 1920 x 1080, without audio;
// QImageCapture takes one frame. Qt's failures are read with the same keyword rule as any
// camera failure, and a machine without a camera answers `missing` at once.

#include "core/time/clock.h"
#include "features/attachments/data/camera_session.h"

#include <QCameraDevice>
#include <QCameraFormat>
#include <QList>
#include <QSize>

#include <chrono>

namespace quillora {

class DeviceCameraCapture final : public CameraPort {
public:
    // A camera that neither starts nor fails within this time counts as failed.
    static constexpr Duration kStartLimit = std::chrono::seconds(10);
    static constexpr Duration kCaptureLimit = std::chrono::seconds(10);

    // `clock` outlives the capture and every stream it opens.
    explicit DeviceCameraCapture(Clock &clock);

    QCoro::Task<CameraSession> open(CameraFacing facing) override;

    static CameraVideoConstraints videoConstraints(CameraFacing facing);
    // The first input on the facing's side; else the system's default input; else the first.
    static std::optional<QCameraDevice> deviceFor(const QList<QCameraDevice> &inputs,
                                                  CameraFacing facing);
    // The format whose resolution is nearest the ideal one (by the sum of both differences);
    // a null format when there is none.
    static QCameraFormat nearestFormat(const QList<QCameraFormat> &formats, QSize ideal);

private:
    Clock &m_clock;
};

} // namespace quillora
