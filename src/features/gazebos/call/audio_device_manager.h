#pragma once
// The microphones and outputs the person chooses from, and which of them count as selected.
//
// `start` subscribes to the backend's device changes and runs a first `refresh`. Each refresh
// is one discovery bounded by 5 s on the Clock; its failure (or the time-out, "Audio discovery
// timed out") lands in `error` and never fails the refresh. Every discovery and every device
// change takes the next generation number and only the newest may install its result, so a
// device change always wins over a running refresh. `loading` is true only from the start of
// the newest refresh to its end (or until a device change supersedes it).
//
// `mapDevices` turns the raw list into one row per label (trimmed, compared in Unicode lower
// case), preferring a real device over the system's "default"/"communications" alias of it,
// and resolves the selection so that an alias, or no selection, points at the real device of
// the same name. `selectInput` / `selectOutput` refuse a device that is no longer listed
// ("Audio device is no longer available"), run the caller's apply step (the running call's
// device switch) and then mark the new selection.
//
// After `dispose` nothing changes and nothing is notified; discoveries still waiting end with
// AudioDiscoveryCancelled. Everything on the UI thread.

#include "core/async/subscriptions.h"
#include "core/time/clock.h"
#include "features/gazebos/call/audio_device_backend.h"
#include "features/gazebos/call/gazebo_audio_device.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quillora {

class AudioDiscoveryAttempt;

// What the platform lets the device layer do. Only `usesSystemDevicesOnly` is read: `start`
// does nothing when it is set, which it never is here.
struct AudioDeviceCapabilities {
    bool canListDevices = true;
    bool canSelectDevices = true;
    bool needsAudioTest = false;
    bool usesSystemDevicesOnly = false;
};

class AudioDeviceManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
public:
    using ApplyDevice = std::function<QCoro::Task<>(GazeboAudioDevice device)>;

    static constexpr Duration kDiscoveryLimit = std::chrono::seconds(5);

    // The backend and the clock must outlive the manager.
    AudioDeviceManager(AudioDeviceBackend &backend, Clock &clock, QObject *parent = nullptr);
    ~AudioDeviceManager() override;

    QCoro::Task<> start();
    QCoro::Task<> refresh();

    const GazeboAudioDevices &devices() const { return m_devices; }
    bool loading() const { return m_loading; }
    std::exception_ptr error() const { return m_error; }
    // The text of `error`, empty without one.
    QString errorText() const;
    bool isDisposed() const { return m_disposed; }

    QCoro::Task<> selectInput(GazeboAudioDevice device, ApplyDevice apply);
    QCoro::Task<> selectOutput(GazeboAudioDevice device, ApplyDevice apply);
    // Replaces the given selected ids and keeps the others.
    void markSelected(std::optional<QString> inputId, std::optional<QString> outputId);
    // The call's merged view of the devices: installed as it is; clears `error`.
    void installSessionSnapshot(GazeboAudioDevices devices);
    QCoro::Task<> openMicrophoneSettings();
    static AudioDeviceCapabilities capabilities() { return {}; }

    void dispose();

    static GazeboAudioDevices mapDevices(const QList<MediaDeviceInfo> &devices,
                                         const std::optional<QString> &selectedInputId,
                                         const std::optional<QString> &selectedOutputId);
    // The id and the label are both non-blank.
    static bool isUsable(const MediaDeviceInfo &device);
    // "default" or "communications", trimmed and in any case: the system's names for its
    // default devices.
    static bool isDefaultAlias(const QString &deviceId);

signals:
    void changed();

private:
    enum class Kind { input, output };
    QCoro::Task<> select(Kind kind, GazeboAudioDevice device, ApplyDevice apply);
    void onDevicesChanged(const QList<MediaDeviceInfo> &devices);
    void onChangesFailed(const QString &message);
    void accept(const QList<MediaDeviceInfo> &devices);
    void fail(std::exception_ptr error);

    AudioDeviceBackend &m_backend;
    Clock &m_clock;
    Subscriptions m_subscriptions;
    bool m_subscribed = false;
    GazeboAudioDevices m_devices;
    bool m_loading = false;
    std::exception_ptr m_error;
    bool m_disposed = false;
    quint64 m_generation = 0;
    QList<std::shared_ptr<AudioDiscoveryAttempt>> m_attempts;
};

} // namespace quillora
