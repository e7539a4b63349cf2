#pragma once
// Draws a live emoji's Lottie animation (a gzip-compressed asset) with rlottie: plays once from
// the first frame, stops, or rests on the last frame; reports when it has loaded and when it
// cannot be loaded (the view then shows the static glyph) (QML `LottieEmoji`).

#include <QImage>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace rlottie {
class Animation;
}

namespace quillora {

class LottieEmojiItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(LottieEmoji)
    // "qrc:/assets/emoji/<name>.json.gz"; empty: nothing.
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY stateChanged)
public:
    explicit LottieEmojiItem(QQuickItem *parent = nullptr);
    ~LottieEmojiItem() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    bool loaded() const { return m_animation != nullptr; }
    bool failed() const { return m_failed; }
    bool playing() const { return m_timer.isActive(); }

    Q_INVOKABLE void playFromStart();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void showLastFrame();

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void stateChanged();
    void finished();

private:
    void load();
    void showFrame(std::size_t frame);

    QUrl m_source;
    std::unique_ptr<rlottie::Animation> m_animation;
    bool m_failed = false;
    std::size_t m_frame = 0;
    std::size_t m_frames = 0;
    QImage m_image;
    QTimer m_timer;
};

} // namespace quillora
