#pragma once
// A video that the call screen draws: a screen share, local or remote.
//
// The media client hands each decoded or captured frame to `pushFrame` (from any thread: a
// frame from another thread is delivered on the thread that made the track, and dropped if
// the track is gone by then; the track stays on that thread). Frames from another thread that come faster than this thread takes them are
// not queued: only the newest waits, so a busy interface thread shows the share late by at
// most one frame instead of falling further and further behind. Every attached `QVideoSink` gets each frame, so a QML `VideoOutput` shows the
// track once its `videoSink` is attached with `addSink`. A sink attached later gets the last
// frame at once, so a paused share still shows its picture. Sinks are not owned; one that is
// destroyed is forgotten.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QVideoFrame>

#include <mutex>
#include <optional>

class QVideoSink;

namespace quillora {

class GazeboVideoTrack : public QObject {
    Q_OBJECT
    Q_PROPERTY(QSize frameSize READ frameSize NOTIFY frameSizeChanged)
public:
    explicit GazeboVideoTrack(QObject *parent = nullptr);

    Q_INVOKABLE void addSink(QVideoSink *sink);
    Q_INVOKABLE void removeSink(QVideoSink *sink);

    void pushFrame(const QVideoFrame &frame);

    QSize frameSize() const { return m_lastFrame.size(); }
    QVideoFrame lastFrame() const { return m_lastFrame; }
    quint64 frameCount() const { return m_frameCount; }
    int sinkCount() const;

signals:
    void frameSizeChanged();
    void frameArrived();

private:
    void deliver(const QVideoFrame &frame);
    void deliverWaiting();

    QList<QPointer<QVideoSink>> m_sinks;
    QVideoFrame m_lastFrame;
    quint64 m_frameCount = 0;
    // Compared by id: asking Qt for the current QThread would attach Qt's thread data to a
    // streaming thread of GStreamer's pool, which Qt then tears down when GLib retires it.
    const Qt::HANDLE m_ownerThread;
    std::mutex m_waitingMutex;
    std::optional<QVideoFrame> m_waiting; // from another thread, not yet delivered
};

} // namespace quillora
