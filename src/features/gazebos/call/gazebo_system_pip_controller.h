#pragma once
// Moves the call screen's video into the platform's picture-in-picture window and back, on the
// method channel "dev.vyt.quillora/gazebo_pip", and turns the window's buttons into call actions.
//
// The call screen makes one controller with its action handler, attaches its video renderer
// with the call's session identity (gazebo, foreground session nonce, call generation) while
// there is something to show, asks to enter the window when the application goes to the
// background and to come back when it returns, and disposes the controller when it closes.
//
// To the platform: "enter" (identity plus "hasRealVideoTrack" and "microphoneEnabled", answered
// true when the window opened), "exit" and "stop" (the identity), "update" (as "enter"). From
// it: "entered", "exited", "hangUp", "toggleMicrophone", each with the current identity; any
// other identity is ignored. A message of ours that nobody answers, or that the platform
// refuses, counts as not done: this desktop has no picture-in-picture window and no host serves
// the channel, so `enterSystemPip` answers false and the surface stays full
// (`systemPipAvailable` says so up front, so the call screen can leave out its button).
//
// Late answers are harmless: every attach and detach raises the attach generation, and whatever
// must void a pending enter raises the enter generation.

#include "core/async/shared_task.h"
#include "core/platform/method_channel.h"
#include "core/util/enum_names.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace quillora {

enum class GazeboPipSurface { full, system };
QUILLORA_ENUM_NAMES(GazeboPipSurface,
                    {GazeboPipSurface::full, "full"},
                    {GazeboPipSurface::system, "system"});

enum class GazeboPipNativeAction { entered, exited, hangUp, toggleMicrophone };
QUILLORA_ENUM_NAMES(GazeboPipNativeAction,
                    {GazeboPipNativeAction::entered, "entered"},
                    {GazeboPipNativeAction::exited, "exited"},
                    {GazeboPipNativeAction::hangUp, "hangUp"},
                    {GazeboPipNativeAction::toggleMicrophone, "toggleMicrophone"});

class GazeboSystemPipController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasRealVideoTrack READ hasRealVideoTrack NOTIFY changed)
    Q_PROPERTY(bool inSystemPip READ inSystemPip NOTIFY changed)
    Q_PROPERTY(bool attached READ isAttached NOTIFY changed)
    Q_PROPERTY(bool systemPipAvailable READ systemPipAvailable CONSTANT)
public:
    static inline const QString kChannel = QStringLiteral("dev.vyt.quillora/gazebo_pip");
    using ActionHandler = std::function<QCoro::Task<>(GazeboPipNativeAction action)>;

    // `messenger` must outlive the controller. `systemPipAvailable`: whether this platform has
    // a picture-in-picture window at all (this desktop has none).
    GazeboSystemPipController(BinaryMessenger &messenger, ActionHandler onAction,
                              bool systemPipAvailable = false, QObject *parent = nullptr);
    ~GazeboSystemPipController() override;

    // Fails with StateError when another owner is attached, with ArgumentError when the
    // identity is incomplete (empty gazebo or nonce, generation below 1).
    QCoro::Task<> attachExistingRenderer(QString gazeboId, qint64 generation,
                                         bool microphoneEnabled, QObject *owner,
                                         QString sessionNonce);
    QCoro::Task<> updateMicrophone(bool enabled);
    QCoro::Task<bool> enterSystemPip();
    QCoro::Task<> setInAppMini();
    QCoro::Task<> detach();
    void dispose();

    bool hasRealVideoTrack() const { return m_hasRealVideoTrack; }
    bool microphoneEnabled() const { return m_microphoneEnabled; }
    GazeboPipSurface surface() const { return m_surface; }
    bool inSystemPip() const { return m_surface == GazeboPipSurface::system; }
    bool isAttached() const { return m_owner != nullptr && m_gazeboId.has_value(); }
    bool hasOwner() const { return m_owner != nullptr; }
    bool hasGazebo() const { return m_gazeboId.has_value(); }
    bool systemPipAvailable() const { return m_systemPipAvailable; }

signals:
    void changed();

private:
    codec::Value identity() const;
    codec::Value arguments() const;
    // True when the platform answered (anything); false when nobody answered or it refused.
    QCoro::Task<bool> invokeContained(QString method, codec::Value arguments);
    QCoro::Task<bool> stopNative(codec::Value identity);
    QCoro::Task<bool> runEnter(quint64 enterGeneration, quint64 id);
    QCoro::Task<> handleNativeCall(codec::MethodCall call);
    void setSurface(GazeboPipSurface surface, bool notify);

    MethodChannel m_channel;
    ActionHandler m_onAction;
    bool m_systemPipAvailable = false;
    QPointer<QObject> m_owner;
    std::optional<QString> m_gazeboId;
    std::optional<QString> m_sessionNonce;
    std::optional<qint64> m_callGeneration;
    bool m_hasRealVideoTrack = false;
    bool m_microphoneEnabled = false;
    GazeboPipSurface m_surface = GazeboPipSurface::full;
    bool m_disposed = false;
    quint64 m_attachGeneration = 0;
    quint64 m_enterGeneration = 0;
    std::optional<SharedTask<bool>> m_entering;
    quint64 m_enteringId = 0;
};

} // namespace quillora
