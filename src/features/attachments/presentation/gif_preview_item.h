#pragma once
// The animated picture of one GIF tile (QML `GifPreview`): the bytes of `source` come through
// the application's attachment downloader, without credentials, and only when the address is
// http or https with a host; anything else leaves the tile on its background. The frames are
// decoded on the thread pool at the item's drawn size and play, at the GIF's own pace, only
// while `playing` is on and the item is visible. Until the first frame, and after any failure,
// nothing is drawn, so the tile shows its background colour.
//
// The downloader is the engine's (installGifPreviews); without one nothing is fetched.

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>

#include <vector>

class QQmlEngine;

namespace quillora {

class AttachmentDownloader;

struct GifFrames {
    std::vector<QImage> images;
    std::vector<int> delaysMs;
};

class GifPreviewItem : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY playingChanged)
    // The first frame is drawn.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    // The frame on screen; -1 before the first one.
    Q_PROPERTY(int currentFrame READ currentFrame NOTIFY currentFrameChanged)

public:
    static constexpr int kMaxFrames = 200;
    // Browsers draw a GIF that asks for 10 ms or less per frame at 100 ms; so do we.
    static constexpr int kShortestDelayMs = 20;
    static constexpr int kDefaultDelayMs = 100;

    explicit GifPreviewItem(QQuickItem *parent = nullptr);
    ~GifPreviewItem() override;

    QString source() const { return m_source; }
    void setSource(const QString &source);
    bool playing() const { return m_playing; }
    void setPlaying(bool playing);
    bool ready() const { return !m_frames.images.empty(); }
    int currentFrame() const { return m_frame; }
    // The frame timer runs (for tests and the benchmark: only visible tiles animate).
    bool animating() const { return m_timer.isActive(); }
    // The number of previews whose frames are advancing right now, in the whole process.
    static int animatingCount();

    // Decodes every frame of a GIF (or any picture) at `size` (kept when empty).
    static GifFrames decode(const QByteArray &bytes, QSize size);

signals:
    void sourceChanged();
    void playingChanged();
    void readyChanged();
    void currentFrameChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    void load();
    void framesDecoded(quint64 generation, GifFrames frames);
    void updateTimer();
    void advance();

    QString m_source;
    bool m_playing = true;
    quint64 m_generation = 0;
    GifFrames m_frames;
    int m_frame = -1;
    bool m_frameDirty = false;
    QTimer m_timer;
};

// Lets the GIF previews of `engine` fetch through `downloader` (none: they fetch nothing).
void installGifPreviews(QQmlEngine &engine, AttachmentDownloader *downloader);

} // namespace quillora
