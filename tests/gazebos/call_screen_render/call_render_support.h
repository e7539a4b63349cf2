/*
 * Builds fixed inputs for the render tests, so the same arguments give the same picture on each
 * run. A drawn desktop is copied into a video frame and pushed into a track, which gives the call
 * screens a shared screen without capturing one. The document helpers point either at the
 * application's resources or at a directory set at build time.
 */
#pragma once
// What the call screens' render tests share: the documents, picture names, a shared screen's
// video frame, and the people of a call in its media room.

#include "../../ui/kit/kit_render_support.h"
#include "features/gazebos/call/gazebo_call_participant.h"
#include "features/gazebos/call/gazebo_video_track.h"

#include <QImage>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <cstring>
#include <memory>

namespace quillora::test {

inline QString callDocument(const char *name)
{
    return QStringLiteral("qrc:/Quillora/features/gazebos/presentation/call/") +
           QLatin1String(name);
}

inline QString callFixtureDocument(const char *name)
{
    // The macro has to expand to a quoted string literal, since it is joined to the "/" at compile
    // time.
    return QStringLiteral(QUILLORA_CALL_TEST_QML_DIR "/") + QLatin1String(name);
}

// The theme's name ends the picture name, so the shots of one state in different themes do not
// overwrite each other.
inline QString callShot(const QString &base, const Themed &theme)
{
    return pictureName(base + QLatin1Char('-') + QLatin1String(theme.name));
}

// A desktop-like picture: a title bar, a side panel and a few windows on a blue-grey ground.
inline QImage sharedDesktopPicture(QSize size = {1600, 900})
{
    QImage image(size, QImage::Format_RGBA8888);
    image.fill(QColor(0x2B, 0x3A, 0x4F));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width(), 36), QColor(0x1B, 0x24, 0x33));
    painter.fillRect(QRect(80, 110, 700, 460), QColor(0xF4, 0xF6, 0xF9));
    painter.fillRect(QRect(80, 110, 700, 40), QColor(0x4C, 0x7E, 0xF3));
    painter.fillRect(QRect(860, 200, 620, 520), QColor(0xE8, 0xEC, 0xF2));
    painter.fillRect(QRect(860, 200, 620, 40), QColor(0x45, 0xCF, 0x91));
    // Lines of mock text that shrink by 30 pixels each, from 520 down to 310. The last one ends at
    // 180 + 7 * 44 + 18 = 506, inside the window that ends at 570.
    for (int i = 0; i < 8; ++i)
        painter.fillRect(QRect(110, 180 + i * 44, 520 - i * 30, 18), QColor(0xC9, 0xD1, 0xDD));
    // Painting is finished before the image is handed back, so no painter is still active on it.
    painter.end();
    return image;
}

inline QVideoFrame videoFrameOf(const QImage &picture)
{
    // Source and frame must share one layout of four bytes per pixel, because the rows are copied
    // as raw bytes.
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    QVideoFrame frame(QVideoFrameFormat(rgba.size(), QVideoFrameFormat::Format_RGBA8888));
    // If the frame cannot be mapped there is no memory to write to, and it is returned unfilled.
    if (!frame.map(QVideoFrame::WriteOnly))
        return frame;
    // Copied row by row because the frame's lines may be padded. A picture 1600 wide gives 6400
    // bytes per row, whatever the frame's stride is.
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), rgba.constScanLine(y),
                    size_t(rgba.width()) * 4);
    frame.unmap();
    return frame;
}

inline std::shared_ptr<GazeboVideoTrack> sharedDesktopTrack()
{
    auto track = std::make_shared<GazeboVideoTrack>();
    // The frame is pushed before the track is returned, so the caller gets a track that has
    // already been given its picture.
    track->pushFrame(videoFrameOf(sharedDesktopPicture()));
    return track;
}

// People in the media room: oneself first, then the others; `speaking` and `muted` by index.
inline QList<GazeboCallParticipant> roomPeople(int count, QList<int> speaking = {},
                                               QList<int> muted = {})
{
    static const char *const names[] = {
        "Вы",           "Анна Смирнова", "Борис Иванов", "Вера Кузнецова", "Глеб Попов",
        "Дарья Волкова", "Егор Соколов",  "Жанна Лебедева", "Зоя Козлова",   "Игорь Новиков"};
    QList<GazeboCallParticipant> rows;
    for (int i = 0; i < count; ++i) {
        GazeboCallParticipant row;
        // The others are numbered by position, so index 2 has the identity "u2"; tests use this to
        // find a person's item.
        row.identity = i == 0 ? QStringLiteral("me") : QStringLiteral("u%1").arg(i);
        // The ten names repeat with a number after them: index 11 is "Анна Смирнова 2" and index
        // 21 is "Анна Смирнова 3".
        row.displayName = QString::fromUtf8(names[i % 10]) +
                          (i >= 10 ? QStringLiteral(" %1").arg(i / 10 + 1) : QString());
        row.isLocal = i == 0;
        // The flags are looked up by index, so an index at or beyond `count` has no effect.
        row.speaking = speaking.contains(i);
        row.muted = muted.contains(i);
        row.connected = true;
        rows.append(row);
    }
    return rows;
}

} // namespace quillora::test
