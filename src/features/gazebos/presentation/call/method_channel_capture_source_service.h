#pragma once
// The capture sources the host program lists ("dev.vyt.quillora/capture-sources", standard codec),
// for desktops where the application cannot enumerate other programs' windows itself (Windows).
//
// "listSources" with {"kind": "screen" | "window", "width", "height"} answers a list of
// {"id", "name", "kind", "picture": null | {"width", "height", "bgra"}}: raw top-down BGRA
// pictures already fitted into the box, which this service turns into PNG (off the UI thread
// when they are large). A screen keeps the host's id (its device name, the screen's name in Qt)
// and is named "Экран N"; a window's handle becomes "window:<handle>", the id the media client
// captures. Entries of another kind, without an id or with a malformed picture are dropped or
// listed without a thumbnail; an error answer or a missing host fails the listing.
//
// Thumbnails are live while someone listens to `thumbnailChanged`: every kRefreshPeriod the last
// listing is asked again and each listed source whose picture changed is announced. With no
// listener left the refresh stops.

#include "core/platform/method_channel.h"
#include "core/time/clock.h"
#include "features/gazebos/presentation/call/capture_source_service.h"

#include <chrono>
#include <optional>

namespace quillora {

class MethodChannelCaptureSourceService final : public CaptureSourceService {
    Q_OBJECT
public:
    static inline const QString kChannel = QStringLiteral("dev.vyt.quillora/capture-sources");
    static constexpr Duration kRefreshPeriod = std::chrono::seconds(3);
    // Larger pictures than this in one answer are encoded on the thread pool.
    static constexpr qsizetype kInlineEncodePixels = 64 * 64;
    // A picture side the host never sends; anything larger is refused as malformed.
    static constexpr int kMaxPictureSide = 4096;

    // `messenger` and `clock` must outlive the service.
    MethodChannelCaptureSourceService(BinaryMessenger &messenger, Clock &clock,
                                      QObject *parent = nullptr);

    QCoro::Task<QList<CaptureSource>> sources(CaptureSourceKind kind, QSize thumbnailSize) override;

private:
    struct Listing {
        CaptureSourceKind kind = CaptureSourceKind::screen;
        QSize thumbnailSize;
        QList<CaptureSource> sources;
    };

    QCoro::Task<QList<CaptureSource>> ask(CaptureSourceKind kind, QSize thumbnailSize);
    void refreshTick();
    QCoro::Task<> refresh();

    MethodChannel m_channel;
    Clock &m_clock;
    Timer m_refreshTimer;
    std::optional<Listing> m_last;
    bool m_refreshing = false;
};

} // namespace quillora
