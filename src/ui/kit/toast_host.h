#pragma once
// The message host of a window: the one toast on screen. A new toast replaces the current one at
// once (no exit animation); the toast closes by itself after 4 s, or 7 s when it has an action,
// unless accessible navigation is on and it has an action; the close button hides it with its
// exit animation; the action runs at most once and always closes the toast first.
// QML (ToastLayer) draws what the properties say.

#include "core/time/clock.h"
#include "ui/kit/app_toast_tone.h"

#include <QObject>

#include <functional>
#include <optional>

namespace quillora {

struct ToastAction {
    std::optional<QString> label;       // no action button when none
    std::function<void()> onAction;     // may be empty: the button then only closes the toast
};

class ToastHost : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(int tone READ toneValue NOTIFY changed)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY changed)
    Q_PROPERTY(bool hasAction READ hasAction NOTIFY changed)
    Q_PROPERTY(int serial READ serial NOTIFY changed)
    Q_PROPERTY(bool animated READ animated NOTIFY changed)
    Q_PROPERTY(bool exitAnimated READ exitAnimated NOTIFY changed)
public:
    static constexpr Duration kDisplayTime = std::chrono::seconds(4);
    static constexpr Duration kDisplayTimeWithAction = std::chrono::seconds(7);

    explicit ToastHost(Clock &clock, QObject *parent = nullptr);

    // Shows a toast in place of any current one; returns its handle (a serial number).
    int show(const QString &message, AppToastTone tone = AppToastTone::Neutral,
             ToastAction action = {});

    // The close button: hides the current toast with its exit animation.
    Q_INVOKABLE void dismiss();
    // The action button: the run-once wrapper (closes, then runs the handler once).
    Q_INVOKABLE void triggerAction();
    // A horizontal swipe carried the toast away: hidden without a further animation.
    Q_INVOKABLE void swipeAway();
    // From QML: a toast without a handler.
    Q_INVOKABLE int showText(const QString &message, int tone = 0,
                             const QString &actionLabel = QString());

    // Platform accessibility settings (off unless the platform reports them). A toast with an
    // action on screen follows a switch of accessible navigation: it stays from then on, or
    // gets its display time again from then.
    void setAccessibleNavigation(bool on);
    bool accessibleNavigation() const { return m_accessibleNavigation; }
    void setDisableAnimations(bool on);

    bool isVisible() const { return m_visible; }
    QString message() const { return m_message; }
    AppToastTone tone() const { return m_tone; }
    int toneValue() const { return int(m_tone); }
    QString actionLabel() const { return m_action.label.value_or(QString()); }
    bool hasAction() const { return m_action.label.has_value(); }
    int serial() const { return m_serial; }
    bool animated() const { return !m_disableAnimations; }
    bool exitAnimated() const { return m_exitAnimated; }
    // How long the current toast stays; none when it stays until closed.
    std::optional<Duration> displayTime() const;

signals:
    void changed();

private:
    void hide(bool animated);
    // Starts the current toast's display time, unless it stays until closed.
    void arm();

    Clock &m_clock;
    bool m_visible = false;
    QString m_message;
    AppToastTone m_tone = AppToastTone::Neutral;
    ToastAction m_action;
    bool m_fired = false;
    int m_serial = 0;
    bool m_exitAnimated = false;
    bool m_accessibleNavigation = false;
    bool m_disableAnimations = false;
    Timer m_timer;
};

} // namespace quillora
