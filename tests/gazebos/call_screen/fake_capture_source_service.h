/*
 * Stands in for the capture service so that a test decides what is listed and when. A call to
 * sources() records the kind asked for, then either returns the matching list at once or, while
 * hold is set, waits until answer() completes it. Held calls are numbered from 0 in the order they
 * came and are never removed, so an index stays valid. Thumbnails are real PNG data, made from a
 * single colour.
 */
#pragma once
// A capture service for tests: scripted listings (held until answered, or answered at once from
// `screens` and `windows`), generated PNG thumbnails, and thumbnail updates sent by hand.

#include "core/async/completer.h"
#include "features/gazebos/presentation/call/capture_source_service.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <deque>

namespace quillora::test {

inline QByteArray generatedThumbnail(QColor colour, QSize size = {320, 180})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class FakeCaptureSourceService final : public CaptureSourceService {
public:
    QList<CaptureSource> screens;
    QList<CaptureSource> windows;
    bool hold = false;
    QList<CaptureSourceKind> asked;
    std::deque<Completer<QList<CaptureSource>>> held;

    QCoro::Task<QList<CaptureSource>> sources(CaptureSourceKind kind, QSize) override
    {
        asked.append(kind);
        if (hold) {
            held.emplace_back();
            // The coroutine awaits its own copy while answer() completes the stored one, so both
            // must share one result.
            Completer<QList<CaptureSource>> waiting = held.back();
            co_return co_await waiting;
        }
        const QList<CaptureSource> listed = kind == CaptureSourceKind::screen ? screens : windows;
        co_return listed;
    }

    void answer(std::size_t index, QList<CaptureSource> listed)
    {
        // An index with no held call throws std::out_of_range.
        held.at(index).complete(std::move(listed));
    }
    void announce(const CaptureSource &source) { emit thumbnailChanged(source); }
};

inline CaptureSource screenSource(const QString &id, const QString &name, QColor colour = Qt::blue)
{
    return CaptureSource{id, name, CaptureSourceKind::screen, generatedThumbnail(colour)};
}
inline CaptureSource windowSource(const QString &id, const QString &name, QColor colour = Qt::gray)
{
    return CaptureSource{id, name, CaptureSourceKind::window, generatedThumbnail(colour)};
}

} // namespace quillora::test
