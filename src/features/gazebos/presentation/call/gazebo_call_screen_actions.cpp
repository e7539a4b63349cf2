// The call screen's notices, toolbar, invite, recordings and screen-share flow.

#include "core/async/spawn.h"
#include "features/gazebos/call/audio_device_manager.h"
#include "features/gazebos/call/gazebo_call_controller.h"
#include "features/gazebos/call/screen_share_manager.h"
#include "features/gazebos/presentation/call/gazebo_audio_devices_model.h"
#include "features/gazebos/presentation/call/gazebo_call_screen_model.h"
#include "features/gazebos/presentation/call/gazebo_screen_share_picker_model.h"
#include "features/gazebos/presentation/call/call_screen_texts.h"

namespace quillora {

// --- notices

bool GazeboCallScreenModel::hasMicrophoneWarning() const
{
    // The error text is matched in lower case by the Russian word for microphone, so a controller
    // error that mentions it counts as a microphone warning even with both flags clear.
    return m_controller.microphonePermissionDenied() || m_controller.microphoneUnavailable() ||
           m_controller.errorText().toLower().contains(QStringLiteral("микрофон"));
}

bool GazeboCallScreenModel::failedActionShown() const
{
    // An error already shown as a microphone notice is left out, so one failure does not give two
    // notices.
    return m_controller.error().has_value() && !hasMicrophoneWarning();
}

QString GazeboCallScreenModel::microphoneNotice() const
{
    // The order is the priority: a denied permission hides the other two. The branches cover the
    // same three conditions as hasMicrophoneWarning(), so the two must be changed together.
    if (m_controller.microphonePermissionDenied())
        return QStringLiteral("permission");
    if (m_controller.microphoneUnavailable())
        return QStringLiteral("unavailable");
    if (m_controller.errorText().toLower().contains(QStringLiteral("микрофон")))
        return QStringLiteral("error");
    return {};
}

QString GazeboCallScreenModel::microphoneNoticeText() const
{
    const QString notice = microphoneNotice();
    if (notice == QLatin1String("permission"))
        return callScreenTexts().microphonePermissionMessage(GazeboPresentationPlatform::current());
    if (notice == QLatin1String("unavailable"))
        return callScreenTexts().microphoneUnavailable();
    if (notice == QLatin1String("error"))
        return callScreenTexts().microphoneRetryFailed();
    return {};
}

bool GazeboCallScreenModel::retryMicrophoneEnabled() const
{
    return !m_controller.microphoneBusy();
}

bool GazeboCallScreenModel::playbackNoticeShown() const
{
    // m_playbackError keeps the notice up after a failed attempt even if the controller no longer
    // reports blocked sound; runEnableAudioPlayback() clears it only on success.
    return m_controller.audioPlaybackBlocked() || m_playbackError.has_value();
}

QString GazeboCallScreenModel::playbackNoticeText() const
{
    return m_playbackError.value_or(callScreenTexts().audioBlockedMessage());
}

void GazeboCallScreenModel::retryMicrophone()
{
    spawn(runRetryMicrophone(), "retry the microphone");
}

QCoro::Task<> GazeboCallScreenModel::runRetryMicrophone()
{
    if (!alive())
        co_return;
    QPointer self(this);
    bool failed = false;
    try {
        co_await m_controller.setMicrophoneEnabled(true);
    } catch (const std::exception &) {
        failed = true;
    }
    // The screen may be gone after the wait, so self is tested before alive() is called on it.
    if (failed && self && alive())
        m_overlays.showToast(callScreenTexts().microphoneRetryFailed(), AppToastTone::Failure);
}

void GazeboCallScreenModel::openMicrophoneSettings()
{
    spawn(runOpenMicrophoneSettings(), "open the microphone settings");
}

QCoro::Task<> GazeboCallScreenModel::runOpenMicrophoneSettings()
{
    QPointer self(this);
    bool failed = false;
    try {
        co_await m_controller.audioDeviceManager().openMicrophoneSettings();
    } catch (const std::exception &) {
        failed = true;
    }
    if (failed && self && alive())
        m_overlays.showToast(callScreenTexts().microphoneSettingsFailed(), AppToastTone::Failure);
}

void GazeboCallScreenModel::enableAudioPlayback()
{
    spawn(runEnableAudioPlayback(), "enable the call's sound");
}

QCoro::Task<> GazeboCallScreenModel::runEnableAudioPlayback()
{
    if (!alive())
        co_return;
    QPointer self(this);
    bool failed = false;
    try {
        co_await m_controller.enableAudioPlayback();
    } catch (const std::exception &) {
        failed = true;
    }
    if (!self || !alive())
        co_return;
    // Ending without an exception is not enough: the controller may still report the sound as
    // blocked, and that counts as failure too.
    if (failed || m_controller.audioPlaybackBlocked()) {
        m_playbackError = callScreenTexts().audioEnableFailed();
    } else {
        m_playbackError.reset();
        m_overlays.showToast(callScreenTexts().audioEnabled(), AppToastTone::Success);
    }
    emit changed();
}

// --- toolbar

bool GazeboCallScreenModel::canControlAudio() const
{
    return phase() == GazeboCallPhase::connected;
}

bool GazeboCallScreenModel::canSetMicrophonePreference() const
{
    // Idle is allowed because the preference can be set before joining; joining, reconnecting,
    // leaving and failed are not.
    return phase() == GazeboCallPhase::idle || phase() == GazeboCallPhase::connected;
}

bool GazeboCallScreenModel::microphoneBusy() const
{
    return m_controller.microphoneBusy();
}

bool GazeboCallScreenModel::displayedMicrophoneEnabled() const
{
    // Before the call and during a switch the preference is shown; the actual microphone state
    // counts only once a switch has settled.
    if (phase() == GazeboCallPhase::idle || m_controller.microphoneBusy())
        return m_controller.microphonePreferenceEnabled();
    return m_controller.microphoneEnabled();
}

QString GazeboCallScreenModel::microphoneLabel() const
{
    return displayedMicrophoneEnabled() ? QStringLiteral("Выключить микрофон")
                                        : QStringLiteral("Включить микрофон");
}

void GazeboCallScreenModel::toggleMicrophone()
{
    if (!canSetMicrophonePreference())
        return;
    spawn(m_controller.setMicrophonePreferenceEnabled(!displayedMicrophoneEnabled()),
          "switch the microphone");
}

bool GazeboCallScreenModel::recordingsEnabled() const
{
    return bool(m_options.openRecordings);
}

void GazeboCallScreenModel::openRecordings()
{
    if (!m_options.openRecordings)
        return;
    // The selection wins over the gazebo of the call; screenShareShown() picks the same way, so
    // the two agree on what is displayed.
    const std::optional<Gazebo> displayed =
        m_controller.selectedGazebo() ? m_controller.selectedGazebo() : m_controller.gazebo();
    if (displayed)
        spawn(m_options.openRecordings(displayed->id), "open the gazebo's recordings");
}

void GazeboCallScreenModel::callAction()
{
    // There is no default case, so a compiler can warn when a phase is added. Joining and
    // reconnecting count as a call to hang up, and while leaving a press does nothing.
    switch (phase()) {
    case GazeboCallPhase::idle:
        spawn(m_controller.joinSelected(), "join the selected gazebo");
        break;
    case GazeboCallPhase::failed:
        spawn(m_controller.retry(), "join the gazebo again");
        break;
    case GazeboCallPhase::leaving:
        break;
    case GazeboCallPhase::joining:
    case GazeboCallPhase::connected:
    case GazeboCallPhase::reconnecting:
        if (m_options.embedded)
            spawn(m_controller.leaveKeepingSelection(), "hang up, keeping the gazebo");
        else
            spawn(m_controller.leave(), "hang up");
        break;
    }
}

bool GazeboCallScreenModel::screenShareShown() const
{
    const std::optional<Gazebo> displayed =
        m_controller.selectedGazebo() ? m_controller.selectedGazebo() : m_controller.gazebo();
    return displayed && displayed->screenSharingEnabled;
}

bool GazeboCallScreenModel::screenSharing() const
{
    return m_controller.screenSharing();
}

bool GazeboCallScreenModel::screenShareStartInProgress() const
{
    return m_flowBusy || m_controller.screenShareBusy();
}

QString GazeboCallScreenModel::screenShareLabel() const
{
    // Sharing is tested before progress, so a running share offers stop even while the controller
    // is busy.
    if (m_controller.screenSharing())
        return callScreenTexts().stopScreenShare();
    if (screenShareStartInProgress())
        return callScreenTexts().cancelScreenShare();
    return callScreenTexts().startScreenShare();
}

void GazeboCallScreenModel::screenShareAction()
{
    if (!canControlAudio())
        return;
    if (m_controller.screenSharing() || screenShareStartInProgress())
        spawn(cancelScreenShare(), "stop the screen share");
    else
        spawn(chooseScreenShareSource(), "start a screen share");
}

void GazeboCallScreenModel::chooseDevices()
{
    if (canControlAudio())
        spawn(runChooseDevices(), "choose the audio devices");
}

QCoro::Task<> GazeboCallScreenModel::runChooseDevices()
{
    auto *dialog = new GazeboAudioDevicesModel(m_controller, this);
    // The dialog model is a child of this screen, so it dies with it if that happens while the
    // modal is open; the guard turns null then and the clean-up is skipped.
    QPointer<GazeboAudioDevicesModel> guard(dialog);
    ModalRequest request;
    request.source = m_options.devicesDialogSource;
    request.properties.insert(QStringLiteral("model"), QVariant::fromValue<QObject *>(dialog));
    try {
        co_await m_overlays.open(std::move(request));
    } catch (...) {
        // Cleaned up before the rethrow, so a failed open does not leave a model following the
        // controller until the screen goes.
        if (guard) {
            guard->dispose();
            guard->deleteLater();
        }
        throw;
    }
    if (guard) {
        guard->dispose();
        guard->deleteLater();
    }
}

// --- invite

bool GazeboCallScreenModel::inviteEnabled() const
{
    return m_options.invites != nullptr && phase() == GazeboCallPhase::connected;
}

QStringList GazeboCallScreenModel::excludedUserIds() const
{
    QStringList ids;
    for (const GazeboCallParticipant &row : m_controller.participants())
        ids.append(row.identity);
    return ids;
}

void GazeboCallScreenModel::invite()
{
    if (inviteEnabled())
        spawn(runInvite(), "invite a colleague");
}

QCoro::Task<> GazeboCallScreenModel::runInvite()
{
    GazeboCallInvites *invites = m_options.invites;
    // Copied before the first wait: the invitation is for the gazebo of the moment the flow began,
    // even if the call moves to another.
    const std::optional<Gazebo> current = m_controller.gazebo();
    if (!invites || !current || !alive())
        co_return;
    QPointer self(this);
    if (invites->directoryNeedsLoad()) {
        co_await invites->loadDirectory();
        if (!self || !alive())
            co_return;
    }
    ModalRequest request;
    request.source = invites->sheetSource();
    request.placement = PaneModalPlacement::Bottom;
    request.properties.insert(QStringLiteral("screen"), QVariant::fromValue<QObject *>(this));
    std::optional<QVariant> chosen;
    try {
        chosen = co_await m_overlays.open(std::move(request));
    } catch (...) {
        invites->resetDirectoryQuery();
        throw;
    }
    // The query is reset on both ways out and before self is checked, through the local pointer,
    // so it happens even if the screen is gone. The invites object has to outlive the sheet.
    invites->resetDirectoryQuery();
    const QString userId = chosen ? chosen->toString() : QString();
    if (userId.isEmpty() || !self || !alive())
        co_return;
    const bool sent = co_await invites->send(current->id, userId);
    if (!self || !alive())
        co_return;
    if (sent)
        m_overlays.showToast(QStringLiteral("Приглашение отправлено"), AppToastTone::Success);
    else
        m_overlays.showToast(QStringLiteral("Не удалось отправить приглашение"),
                             AppToastTone::Failure);
}

// --- the screen-share flow

bool GazeboCallScreenModel::ownsScreenShareFlow(quint64 token) const
{
    const std::optional<Gazebo> &current = m_controller.gazebo();
    // A flow may go on only while its token is the latest, the selection generation and gazebo are
    // those noted at its start, and the call is connected. The picker flow asks again after its
    // wait, because any of these can change meanwhile.
    return alive() && token == m_flowToken && m_flowGeneration &&
           *m_flowGeneration == m_controller.selectionGeneration() && current && m_flowGazeboId &&
           current->id == *m_flowGazeboId && phase() == GazeboCallPhase::connected;
}

QCoro::Task<> GazeboCallScreenModel::chooseScreenShareSource()
{
    if (!alive() || phase() != GazeboCallPhase::connected)
        co_return;
    // Taking a new token also disowns an earlier flow still waiting.
    const quint64 token = ++m_flowToken;
    m_flowGeneration = m_controller.selectionGeneration();
    m_flowGazeboId = m_controller.gazebo() ? std::optional(m_controller.gazebo()->id)
                                           : std::nullopt;
    m_flowBusy = true;
    emit changed();
    QPointer self(this);
    // Kept and rethrown at the end so that the busy flag is cleared on failure too.
    std::exception_ptr failure;
    try {
        if (m_controller.screenShareManager().usesAppSourcePicker()) {
            if (ownsScreenShareFlow(token))
                co_await showScreenSharePicker(token);
        } else if (ownsScreenShareFlow(token)) {
            co_await m_controller.setScreenShareEnabled(true);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Only the latest flow may clear the flag. If flow 1 is cancelled (token 2) and a new flow
    // takes token 3, the end of flow 1 finds 1 against 3 and leaves the new flow busy.
    if (self && alive() && token == m_flowToken) {
        m_flowBusy = false;
        emit changed();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> GazeboCallScreenModel::showScreenSharePicker(quint64 token)
{
    if (!ownsScreenShareFlow(token) || m_controller.screenSharing())
        co_return;
    QPointer self(this);
    const std::optional<QString> sourceId = co_await pickScreenShareSource();
    // The choice can take long; a pick made after the flow was cancelled or the gazebo changed is
    // dropped.
    if (!self || !sourceId || !ownsScreenShareFlow(token))
        co_return;
    co_await m_controller.setScreenShareEnabled(true, *sourceId);
}

QCoro::Task<std::optional<QString>> GazeboCallScreenModel::pickScreenShareSource()
{
    auto *picker = new GazeboScreenSharePickerModel(m_options.captureSources, m_clock, this);
    QPointer<GazeboScreenSharePickerModel> guard(picker);
    ModalRequest request;
    request.source = m_options.screenSharePickerSource;
    request.properties.insert(QStringLiteral("model"), QVariant::fromValue<QObject *>(picker));
    picker->start();
    std::optional<QVariant> result;
    std::exception_ptr failure;
    try {
        result = co_await m_overlays.open(std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs on success and failure alike, before the rethrow; guard is null if the screen took the
    // picker with it.
    if (guard) {
        guard->close();
        guard->deleteLater();
    }
    if (failure)
        std::rethrow_exception(failure);
    if (!result || result->toString().isEmpty())
        co_return std::nullopt;
    co_return result->toString();
}

QCoro::Task<> GazeboCallScreenModel::cancelScreenShare()
{
    // The new token makes a waiting flow fail ownsScreenShareFlow(), so a picker still open cannot
    // start a share when it returns.
    ++m_flowToken;
    m_flowGeneration.reset();
    m_flowGazeboId.reset();
    m_flowBusy = false;
    emit changed();
    // Sent even when no share is running yet, since a start may already be under way in the
    // controller. Outside a connected call the flow state is cleared but the controller is not
    // asked.
    if (phase() == GazeboCallPhase::connected)
        co_await m_controller.setScreenShareEnabled(false);
}

void GazeboCallScreenModel::cancelStaleScreenShareFlow()
{
    // An empty generation means no flow has been noted since the last cancel. It stays set after a
    // flow ends by itself, so a finished flow is dropped here as well once the selection changes.
    if (!m_flowGeneration)
        return;
    const std::optional<Gazebo> &current = m_controller.gazebo();
    const std::optional<QString> currentId = current ? std::optional(current->id) : std::nullopt;
    // Optionals are compared, so no current gazebo against a noted id counts as a change and drops
    // the flow.
    if (*m_flowGeneration == m_controller.selectionGeneration() && currentId == m_flowGazeboId)
        return;
    ++m_flowToken;
    m_flowGeneration.reset();
    m_flowGazeboId.reset();
    m_flowBusy = false;
}

} // namespace quillora
