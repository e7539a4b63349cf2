#pragma once
// The call screen: the gazebo a person selected before a join, then the running call through its
// phases until it ends. One model per screen, made with its item and disposed with it.
//
// Two forms: the page of the compact layout (a navigation bar; closes itself, once and a turn
// after the notification that showed the call over, when it has seen any activity) and the pane
// of the wide layout (never closes itself; its hang-up keeps the gazebo selected). The model
// owns the system picture-in-picture controller of the call, keeps it in step with the remote
// screen share (one synchronisation at a time, a burst of notifications costs one more), runs the
// screen-share start flow (picker, then publish, dropped silently when the gazebo, the selection
// or the connection changes meanwhile), and the notices and toolbar rules.
//
// Every continuation after a wait checks that the model still exists and is not disposed.

#include "core/platform/app_lifecycle.h"
#include "core/platform/binary_messenger.h"
#include "core/time/clock.h"
#include "features/gazebos/call/gazebo_call_phase.h"
#include "features/gazebos/call/gazebo_system_pip_controller.h"
#include "ui/kit/overlays.h"
#include "ui/kit/page_stack.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace quillora {

class GazeboCallController;
class GazeboCallParticipantsModel;
class GazeboVideoTrack;
class CaptureSourceService;
class GazeboRecordingIndicatorModel;
class GazeboRecordingSource;

// The identity of the call the platform call service prepared.
struct GazeboPreparedCallIdentity {
    QString sessionNonce;
    qint64 generation = 0;
};

// What the screen draws and allows in each phase.
struct GazeboCallPhaseView {
    bool drawn = true;            // false: idle with nothing displayed
    QString status;               // the status line
    bool joinMode = true;         // the call action button joins (else hangs up)
    bool actionEnabled = true;
    bool microphoneEnabled = false;
    bool callControlsEnabled = false; // devices, screen share, invite
    bool operator==(const GazeboCallPhaseView &) const = default;
};
GazeboCallPhaseView gazeboCallPhaseView(GazeboCallPhase phase, bool hasDisplayedGazebo);

// The people the invite sheet may offer, and the sending; supplied once the invitation service
// exists, so the screen's invite buttons stay disabled without it.
class GazeboCallInvites {
public:
    virtual ~GazeboCallInvites() = default;
    // The directory is idle or failed.
    virtual bool directoryNeedsLoad() const = 0;
    virtual QCoro::Task<> loadDirectory() = 0;
    virtual void resetDirectoryQuery() = 0;
    // The sheet's document; it gets the screen as `screen` (excludedUserIds follows the call).
    virtual QUrl sheetSource() const = 0;
    virtual QCoro::Task<bool> send(QString gazeboId, QString userId) = 0;
};

class GazeboCallScreenModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("features/gazebos/call/gazebo_video_track.h")
    Q_MOC_INCLUDE("features/gazebos/presentation/call/gazebo_call_participants_model.h")
    Q_MOC_INCLUDE("features/gazebos/presentation/gazebo_recording_indicator_model.h")
    Q_PROPERTY(bool embedded READ embedded CONSTANT)
    Q_PROPERTY(bool drawn READ drawn NOTIFY changed)
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool failedActionShown READ failedActionShown NOTIFY changed)
    Q_PROPERTY(QString microphoneNotice READ microphoneNotice NOTIFY changed)
    Q_PROPERTY(QString microphoneNoticeText READ microphoneNoticeText NOTIFY changed)
    Q_PROPERTY(bool retryMicrophoneEnabled READ retryMicrophoneEnabled NOTIFY changed)
    Q_PROPERTY(bool playbackNoticeShown READ playbackNoticeShown NOTIFY changed)
    Q_PROPERTY(QString playbackNoticeText READ playbackNoticeText NOTIFY changed)
    Q_PROPERTY(bool recordingsShown READ embedded CONSTANT)
    Q_PROPERTY(bool recordingsEnabled READ recordingsEnabled NOTIFY changed)
    Q_PROPERTY(bool microphoneOn READ displayedMicrophoneEnabled NOTIFY changed)
    Q_PROPERTY(QString microphoneLabel READ microphoneLabel NOTIFY changed)
    Q_PROPERTY(bool microphoneButtonEnabled READ canSetMicrophonePreference NOTIFY changed)
    Q_PROPERTY(bool microphoneBusy READ microphoneBusy NOTIFY changed)
    Q_PROPERTY(bool devicesShown READ devicesShown CONSTANT)
    Q_PROPERTY(bool devicesEnabled READ devicesEnabled NOTIFY changed)
    Q_PROPERTY(bool audioWarning READ hasMicrophoneWarning NOTIFY changed)
    Q_PROPERTY(bool screenShareShown READ screenShareShown NOTIFY changed)
    Q_PROPERTY(QString screenShareLabel READ screenShareLabel NOTIFY changed)
    Q_PROPERTY(bool screenShareEnabled READ canControlAudio NOTIFY changed)
    Q_PROPERTY(bool screenSharing READ screenSharing NOTIFY changed)
    Q_PROPERTY(bool joinMode READ joinMode NOTIFY changed)
    Q_PROPERTY(bool callActionEnabled READ callActionEnabled NOTIFY changed)
    Q_PROPERTY(bool inviteEnabled READ inviteEnabled NOTIFY changed)
    Q_PROPERTY(QStringList excludedUserIds READ excludedUserIds NOTIFY changed)
    Q_PROPERTY(bool hasShare READ hasShare NOTIFY changed)
    Q_PROPERTY(bool shareIsLocal READ shareIsLocal NOTIFY changed)
    Q_PROPERTY(QString shareLabel READ shareLabel NOTIFY changed)
    Q_PROPERTY(quillora::GazeboVideoTrack *shareTrack READ shareTrack NOTIFY changed)
    Q_PROPERTY(bool inSystemPip READ inSystemPip NOTIFY changed)
    Q_PROPERTY(bool supportsSpeakerphone READ supportsSpeakerphone CONSTANT)
    Q_PROPERTY(quillora::GazeboCallParticipantsModel *participants READ participants CONSTANT)
    Q_PROPERTY(bool fullscreenOpen READ fullscreenOpen NOTIFY changed)
    Q_PROPERTY(bool fullscreenAvailable READ fullscreenAvailable CONSTANT)
    Q_PROPERTY(quillora::GazeboRecordingIndicatorModel *recording READ recording CONSTANT)
public:
    struct Options {
        bool embedded = false;
        // Closes the screen's host: the page pops itself, the pane does nothing.
        std::function<void()> onClose;
        // The identity of the call the platform call service prepared; none without one.
        std::function<std::optional<GazeboPreparedCallIdentity>()> preparedIdentity;
        // The recordings of a gazebo (by id); none until the history screen exists.
        std::function<QCoro::Task<>(QString gazeboId)> openRecordings;
        GazeboCallInvites *invites = nullptr;
        // Lists the sources of the in-app screen-share picker; none: the picker lists nothing.
        CaptureSourceService *captureSources = nullptr;
        // The documents of the dialogs the screen opens.
        QUrl devicesDialogSource;
        QUrl screenSharePickerSource;
        // The platform's picture-in-picture window (none on this desktop).
        bool systemPipAvailable = false;
        // Where the share's fullscreen view is pushed (the window's pages), and its document;
        // without them the stage offers no fullscreen view.
        PageStack *pages = nullptr;
        QUrl fullscreenSource;
        // The recording of the running call, for the recording mark; may be null.
        GazeboRecordingSource *recording = nullptr;
    };

    GazeboCallScreenModel(GazeboCallController &controller, Overlays &overlays,
                          BinaryMessenger &pipMessenger, AppLifecycle *lifecycle, Clock &clock,
                          Options options, QObject *parent = nullptr);
    ~GazeboCallScreenModel() override;

    // --- what the screen shows
    bool embedded() const { return m_options.embedded; }
    GazeboCallPhase phase() const;
    QString phaseName() const;
    GazeboCallPhaseView phaseView() const;
    bool drawn() const { return phaseView().drawn; }
    QString title() const;
    QString status() const { return phaseView().status; }
    bool failedActionShown() const;
    // "", "permission", "unavailable" or "error": the first microphone notice that applies.
    QString microphoneNotice() const;
    QString microphoneNoticeText() const;
    bool retryMicrophoneEnabled() const;
    bool playbackNoticeShown() const;
    QString playbackNoticeText() const;
    bool recordingsEnabled() const;
    bool displayedMicrophoneEnabled() const;
    QString microphoneLabel() const;
    bool canSetMicrophonePreference() const;
    bool canControlAudio() const;
    bool microphoneBusy() const;
    static constexpr bool devicesShown() { return true; }
    bool devicesEnabled() const { return canControlAudio(); }
    bool hasMicrophoneWarning() const;
    bool screenShareShown() const;
    QString screenShareLabel() const;
    bool screenSharing() const;
    bool screenShareStartInProgress() const;
    bool joinMode() const { return phaseView().joinMode; }
    bool callActionEnabled() const { return phaseView().actionEnabled; }
    bool inviteEnabled() const;
    QStringList excludedUserIds() const;
    bool hasShare() const;
    bool shareIsLocal() const;
    QString shareLabel() const;
    GazeboVideoTrack *shareTrack() const;
    bool inSystemPip() const;
    static constexpr bool supportsSpeakerphone() { return false; }
    GazeboCallParticipantsModel *participants() const { return m_participants; }
    GazeboRecordingIndicatorModel *recording() const { return m_recording; }
    bool fullscreenOpen() const { return m_fullscreenOpen; }
    bool fullscreenAvailable() const { return m_options.pages != nullptr; }
    GazeboSystemPipController &pip() const { return *m_pip; }
    bool closeScheduled() const { return m_closeScheduled; }
    int pipSyncRuns() const { return m_pipSyncRuns; }
    bool screenShareFlowBusy() const { return m_flowBusy; }

    // The size of every tile for `count` people in `width` (a width of 0 or less counts as
    // unbounded).
    Q_INVOKABLE QSizeF tileSize(int count, double width) const;

    // --- what the person does
    // The page's back: clears the selection while idle, then closes.
    Q_INVOKABLE void back();
    Q_INVOKABLE void toggleMicrophone();
    Q_INVOKABLE void callAction();
    Q_INVOKABLE void chooseDevices();
    Q_INVOKABLE void screenShareAction();
    Q_INVOKABLE void invite();
    Q_INVOKABLE void openRecordings();
    Q_INVOKABLE void retryMicrophone();
    Q_INVOKABLE void openMicrophoneSettings();
    Q_INVOKABLE void enableAudioPlayback();
    // The share's fullscreen page: pushed once (nothing while open or without a share), and
    // taken off again; it also goes when the share ends or the screen goes away.
    Q_INVOKABLE void showFullscreen();
    Q_INVOKABLE void exitFullscreen();

    // The same operations, awaitable (tests and the invokables above).
    QCoro::Task<> runInvite();
    QCoro::Task<> runEnableAudioPlayback();
    QCoro::Task<> runRetryMicrophone();
    QCoro::Task<> runOpenMicrophoneSettings();
    QCoro::Task<> chooseScreenShareSource();
    QCoro::Task<> cancelScreenShare();
    QCoro::Task<> runChooseDevices();
    QCoro::Task<> runFullscreen();
    QCoro::Task<> onPipAction(GazeboPipNativeAction action);
    void onLifecycle(AppLifecycleState state);

    void dispose();

signals:
    void changed();

private:
    void onControllerChanged();
    void closeWhenIdle();
    void cancelStaleScreenShareFlow();
    void schedulePipSync();
    QCoro::Task<> runPipSync();
    QCoro::Task<> syncPip();
    bool ownsScreenShareFlow(quint64 token) const;
    QCoro::Task<> showScreenSharePicker(quint64 token);
    QCoro::Task<std::optional<QString>> pickScreenShareSource();
    bool alive() const { return !m_disposed; }

    GazeboCallController &m_controller;
    Overlays &m_overlays;
    QPointer<AppLifecycle> m_lifecycle;
    Clock &m_clock;
    Options m_options;
    GazeboCallParticipantsModel *m_participants;
    GazeboRecordingIndicatorModel *m_recording;
    std::unique_ptr<GazeboSystemPipController> m_pip;
    QObject m_ownerToken;
    QList<QMetaObject::Connection> m_connections;

    bool m_hadActivity = false;
    bool m_closeScheduled = false;
    bool m_fullscreenOpen = false;
    bool m_syncRunning = false;
    bool m_syncAgain = false;
    int m_pipSyncRuns = 0;

    quint64 m_flowToken = 0;
    std::optional<qint64> m_flowGeneration;
    std::optional<QString> m_flowGazeboId;
    bool m_flowBusy = false;

    std::optional<QString> m_playbackError;
    bool m_disposed = false;
};

} // namespace quillora
