#pragma once
// The live picture of the camera sheet: the stream it shows and the video sink of the QML
// VideoOutput that draws it. The sheet prepares it (`initialize`), sets the stream as its
// source once the camera runs, clears it on a switch and releases it when the page goes. The
// stream draws into the sink whichever of the two arrives last.

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVideoSink>

#include <functional>
#include <memory>

namespace quillora {

class CameraStream;

class CameraPreview : public QObject {
    Q_OBJECT
    // The VideoOutput's sink; QML sets it.
    Q_PROPERTY(QVideoSink *videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)

public:
    explicit CameraPreview(QObject *parent = nullptr);
    ~CameraPreview() override;

    // Prepares the renderer; raises when it cannot draw.
    virtual QCoro::Task<> initialize();

    const std::shared_ptr<CameraStream> &source() const { return m_source; }
    void setSource(std::shared_ptr<CameraStream> source);

    QVideoSink *videoSink() const { return m_sink; }
    void setVideoSink(QVideoSink *sink);

    // Lets the sink go; the source is cleared first.
    virtual void dispose();

signals:
    void videoSinkChanged();

private:
    void connectSource();

    std::shared_ptr<CameraStream> m_source;
    QPointer<QVideoSink> m_sink;
};

using CameraPreviewFactory = std::function<std::unique_ptr<CameraPreview>()>;

} // namespace quillora
