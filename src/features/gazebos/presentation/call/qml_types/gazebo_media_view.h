#pragma once
// Draws one video track of the call (a GazeboVideoTrack): its newest frame as a texture,
// scaled to fit inside the item without cropping and centred, mirrored when asked. A frame is
// turned into an image and put on a texture node, which every scene graph backend draws (the
// software one of the tests included). The view is one sink of the track; it gets the track's
// last frame at once when attached.

#include "features/gazebos/call/gazebo_video_track.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

namespace quillora {

class GazeboMediaView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(quillora::GazeboVideoTrack *track READ track WRITE setTrack NOTIFY trackChanged)
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY mirroredChanged)
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY frameChanged)
    Q_PROPERTY(QRectF paintedRect READ paintedRect NOTIFY frameChanged)
public:
    explicit GazeboMediaView(QQuickItem *parent = nullptr);
    ~GazeboMediaView() override;

    GazeboVideoTrack *track() const { return m_track; }
    void setTrack(GazeboVideoTrack *track);
    bool mirrored() const { return m_mirrored; }
    void setMirrored(bool mirrored);
    bool hasFrame() const { return !m_frameSize.isEmpty(); }
    // Where the frame is drawn inside the item (empty without a frame).
    QRectF paintedRect() const;

    // The rectangle of a `frame` sized picture fitted into `box` without cropping, centred.
    static QRectF fitted(QSizeF frame, QRectF box);

signals:
    void trackChanged();
    void mirroredChanged();
    void frameChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void takeFrame(const QVideoFrame &frame);

    QPointer<GazeboVideoTrack> m_track;
    QVideoSink m_sink;
    QVideoFrame m_frame;  // the newest frame, until it is drawn
    QSize m_frameSize;    // of the newest frame
    QImage m_image;       // what is drawn
    bool m_imageChanged = false;
    bool m_mirrored = false;
};

} // namespace quillora
