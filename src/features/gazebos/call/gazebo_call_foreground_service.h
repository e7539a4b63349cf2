#pragma once
// The bridge between a running call and the platform's foreground call service.
//
// The call controller makes its call known to the service at fixed points (prepared before the
// media connects, started once connected, updated on every state or microphone change, stopped
// at the end) and asks it to prepare and release screen capture. The service may send two
// actions back (hang up, switch the microphone); the controller registers one handler for them.
//
// Every call is identified by its gazebo, a session nonce and a generation, so an action meant
// for an older call is recognised and ignored.

#include "core/util/enum_names.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace quillora {

enum class GazeboForegroundCallState { connected, reconnecting };
QUILLORA_ENUM_NAMES(GazeboForegroundCallState,
                    {GazeboForegroundCallState::connected, "connected"},
                    {GazeboForegroundCallState::reconnecting, "reconnecting"});

enum class GazeboForegroundCallAction { setMicrophoneEnabled, hangUp };
QUILLORA_ENUM_NAMES(GazeboForegroundCallAction,
                    {GazeboForegroundCallAction::setMicrophoneEnabled, "setMicrophoneEnabled"},
                    {GazeboForegroundCallAction::hangUp, "hangUp"});

// What the service is told about a call.
struct GazeboForegroundCall {
    QString gazeboId;
    qint64 generation = 0;
    bool microphoneEnabled = false;
    QString sessionNonce;
    GazeboForegroundCallState state = GazeboForegroundCallState::connected;
    QString title;

    bool operator==(const GazeboForegroundCall &) const = default;
};

class GazeboCallForegroundService {
public:
    // (gazeboId, sessionNonce, generation, action, microphoneEnabled); a failure is reported
    // back to the platform by the service's own rules.
    using ActionHandler = std::function<QCoro::Task<>(
        QString gazeboId, QString sessionNonce, qint64 generation,
        GazeboForegroundCallAction action, std::optional<bool> microphoneEnabled)>;

    virtual ~GazeboCallForegroundService() = default;

    // True when the service is ready to take the call.
    virtual QCoro::Task<bool> prepare(GazeboForegroundCall call) = 0;
    // True when the service now runs for the call.
    virtual QCoro::Task<bool> start(GazeboForegroundCall call) = 0;
    virtual QCoro::Task<> update(GazeboForegroundCall call) = 0;
    virtual QCoro::Task<> stop(QString gazeboId, qint64 generation, QString sessionNonce) = 0;
    virtual QCoro::Task<> clearPreparedCall() = 0;
    // True when screen capture may start.
    virtual QCoro::Task<bool> prepareScreenCapture() = 0;
    virtual QCoro::Task<> stopScreenCapture() = 0;
    // An empty handler removes it.
    virtual void setActionHandler(ActionHandler handler) = 0;
};

} // namespace quillora
