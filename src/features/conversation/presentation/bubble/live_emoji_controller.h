#pragma once
// What a live emoji does, apart from drawing: it asks once, and only once it is on screen,
// whether its message has just been shown for the first time (then it plays by itself as soon
// as its animation has loaded), parks on the last frame when it leaves the viewport, replays on
// a tap, and does nothing of this when the platform asks for less motion. The list recycles
// delegates, so the "asked" state is kept per message id: a delegate given another message
// starts fresh, the same message with a new text keeps it.

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillora {

class LiveEmojiController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasAnimation READ hasAnimation NOTIFY changed)
    Q_PROPERTY(bool animationsOff READ animationsOff NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(bool atLastFrame READ atLastFrame NOTIFY changed)
    Q_PROPERTY(QString asset READ asset NOTIFY changed)
public:
    using FreshArrival = std::function<bool(const QString &messageId)>;

    // `asked` is the view's, shared by its delegates: the ids whose first showing was asked for.
    LiveEmojiController(std::shared_ptr<QSet<QString>> asked, FreshArrival takeFreshArrival,
                        QObject *parent = nullptr);

    // A delegate shows `messageId` with `asset` (none: no animation).
    void show(const QString &messageId, const std::optional<QString> &asset);
    // The same from QML: an empty asset is none.
    Q_INVOKABLE void showMessage(const QString &messageId, const QString &asset);
    Q_INVOKABLE void setAnimationsOff(bool off);

    // The box's place against the list's viewport (the edges widened by 1 px); not laid out:
    // not visible.
    Q_INVOKABLE void geometry(bool laidOut, double top, double bottom, double viewportTop,
                              double viewportBottom);
    // The animation file has loaded (its duration is known), or could not be loaded.
    Q_INVOKABLE void loaded();
    Q_INVOKABLE void loadFailed();
    // The animation reached its end.
    Q_INVOKABLE void finished();
    Q_INVOKABLE void tap();

    bool hasAnimation() const { return m_asset.has_value() && !m_failed; }
    bool animationsOff() const { return m_animationsOff; }
    bool playing() const { return m_playing; }
    bool atLastFrame() const { return m_atLastFrame; }
    QString asset() const { return m_asset.value_or(QString()); }
    bool visible() const { return m_visible; }

signals:
    void changed();

private:
    void tryAutoplay();
    void playFromStart();
    void parkOnLastFrame();

    std::shared_ptr<QSet<QString>> m_asked;
    FreshArrival m_takeFreshArrival;
    QString m_messageId;
    std::optional<QString> m_asset;
    bool m_animationsOff = false;
    bool m_loaded = false;
    bool m_failed = false;
    bool m_autoplayPending = false;
    bool m_visible = false;
    bool m_playing = false;
    bool m_atLastFrame = false;
};

} // namespace quillora
