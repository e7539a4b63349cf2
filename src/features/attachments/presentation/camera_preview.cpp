/*
 * Joins a camera stream to a video sink in whatever order they come: both setters end in
 * connectSource(), which gives the current stream the current sink, even a null one.
 */
#include "features/attachments/presentation/camera_preview.h"

#include "features/attachments/data/camera_session.h"

namespace quillora {

CameraPreview::CameraPreview(QObject *parent) : QObject(parent) {}

CameraPreview::~CameraPreview()
{
    if (m_source)
        m_source->setVideoSink(nullptr);
}

QCoro::Task<> CameraPreview::initialize()
{
    co_return;
}

void CameraPreview::setSource(std::shared_ptr<CameraStream> source)
{
    if (m_source == source)
        return;
    // The outgoing stream is detached first, or it could keep drawing into the sink its successor
    // uses.
    if (m_source)
        m_source->setVideoSink(nullptr);
    m_source = std::move(source);
    connectSource();
}

void CameraPreview::setVideoSink(QVideoSink *sink)
{
    if (m_sink == sink)
        return;
    m_sink = sink;
    connectSource();
    emit videoSinkChanged();
}

void CameraPreview::dispose()
{
    setSource(nullptr);
    m_sink = nullptr;
}

void CameraPreview::connectSource()
{
    if (m_source)
        m_source->setVideoSink(m_sink.data());
}

} // namespace quillora

#include "moc_camera_preview.cpp"
