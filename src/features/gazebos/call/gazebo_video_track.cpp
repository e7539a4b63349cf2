/*
 * Hands frames to the attached sinks on the track's own thread. Other threads touch only the
 * mutex-guarded waiting slot, so the sinks and the last frame need no lock. The frame is stored
 * before sinks and signals run, so listeners read the new one.
 */
#include "features/gazebos/call/gazebo_video_track.h"

#include <QMetaObject>
#include <QThread>
#include <QVideoSink>

namespace quillora {

GazeboVideoTrack::GazeboVideoTrack(QObject *parent)
    : QObject(parent), m_ownerThread(QThread::currentThreadId())
{
}

void GazeboVideoTrack::addSink(QVideoSink *sink)
{
    if (!sink)
        return;
    // A sink listed twice would get each frame twice.
    for (const auto &known : std::as_const(m_sinks)) {
        if (known == sink)
            return;
    }
    m_sinks.append(sink);
    if (m_lastFrame.isValid())
        sink->setVideoFrame(m_lastFrame);
}

void GazeboVideoTrack::removeSink(QVideoSink *sink)
{
    m_sinks.removeIf([sink](const QPointer<QVideoSink> &known) { return !known || known == sink; });
}

int GazeboVideoTrack::sinkCount() const
{
    int count = 0;
    for (const auto &known : m_sinks) {
        if (known)
            ++count;
    }
    return count;
}

void GazeboVideoTrack::pushFrame(const QVideoFrame &frame)
{
    if (QThread::currentThreadId() != m_ownerThread) {
        {
            std::lock_guard lock(m_waitingMutex);
            // If frames 1, 2 and 3 arrive before delivery, 1 posts the event, 2 and 3 replace it
            // in the slot, and only 3 is drawn.
            const bool posted = m_waiting.has_value();
            m_waiting = frame;
            if (posted)
                return; // the posted delivery takes this newer frame instead
        }
        // Posted to this object: the event goes with it when the track is destroyed first.
        QMetaObject::invokeMethod(this, [this] { deliverWaiting(); }, Qt::QueuedConnection);
        return;
    }
    deliver(frame);
}

void GazeboVideoTrack::deliverWaiting()
{
    std::optional<QVideoFrame> frame;
    {
        std::lock_guard lock(m_waitingMutex);
        // Emptying the slot lets the next frame post again; delivery runs after the lock is
        // released.
        frame.swap(m_waiting);
    }
    if (frame)
        deliver(*frame);
}

void GazeboVideoTrack::deliver(const QVideoFrame &frame)
{
    const QSize previous = m_lastFrame.size();
    m_lastFrame = frame;
    ++m_frameCount;
    m_sinks.removeIf([](const QPointer<QVideoSink> &known) { return !known; });
    // Iterates over a copy, since a sink's reaction may add or remove sinks.
    const auto sinks = m_sinks;
    for (const auto &sink : sinks) {
        if (sink)
            sink->setVideoFrame(frame);
    }
    if (frame.size() != previous)
        emit frameSizeChanged();
    emit frameArrived();
}

} // namespace quillora

#include "moc_gazebo_video_track.cpp"
