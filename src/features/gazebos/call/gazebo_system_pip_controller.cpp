/*
 * Keeps one picture-in-picture session in step with the platform: the owner, the identity sent
 * with messages, and the surface in use. Requests go out through the channel and are checked again
 * after each wait, because an attach, detach or disposal may have run meanwhile. Platform messages
 * come back through handleNativeCall, which updates the surface before running the action handler.
 * An attach must come before an enter, and dispose ends with a detach.
 */
#include "features/gazebos/call/gazebo_system_pip_controller.h"

#include "core/async/spawn.h"
#include "core/util/errors.h"

namespace quillora {

namespace {

const QString kOwnerTaken = QStringLiteral("A Gazebo PiP renderer owner is already attached");
const QString kIncompleteSession =
    QStringLiteral("PiP requires a complete generation-scoped session");

codec::Value text(const QString &value)
{
    return codec::Value(value.toStdString());
}

} // namespace

GazeboSystemPipController::GazeboSystemPipController(BinaryMessenger &messenger,
                                                     ActionHandler onAction,
                                                     bool systemPipAvailable, QObject *parent)
    : QObject(parent),
      m_channel(kChannel, messenger),
      m_onAction(std::move(onAction)),
      m_systemPipAvailable(systemPipAvailable)
{
    // The handler may be called after the controller is gone, so it holds a guarded pointer; such
    // a call, like an ignored one, is still answered with success.
    QPointer self(this);
    m_channel.setMethodCallHandler(
        [self](codec::MethodCall call) -> QCoro::Task<codec::MethodResult> {
            if (self)
                co_await self->handleNativeCall(std::move(call));
            co_return codec::MethodResult::success();
        });
}

GazeboSystemPipController::~GazeboSystemPipController()
{
    // Only the handler is removed here; the platform's stop message is sent by detach, which
    // dispose starts.
    if (!m_disposed)
        m_channel.setMethodCallHandler({});
}

codec::Value GazeboSystemPipController::identity() const
{
    // Null means no session, and stopNative relies on that to send nothing.
    if (!m_gazeboId)
        return {};
    return codec::Value(codec::Map{
        {codec::Value("gazeboId"), text(*m_gazeboId)},
        {codec::Value("sessionNonce"),
         m_sessionNonce ? text(*m_sessionNonce) : codec::Value()},
        {codec::Value("generation"),
         m_callGeneration ? codec::Value(std::int64_t(*m_callGeneration)) : codec::Value()},
    });
}

codec::Value GazeboSystemPipController::arguments() const
{
    codec::Value base = identity();
    // Without a session the map starts empty, so the two flags can still be added.
    codec::Map map = base.is<codec::Map>() ? *base.get<codec::Map>() : codec::Map{};
    map.emplace_back(codec::Value("hasRealVideoTrack"), codec::Value(m_hasRealVideoTrack));
    map.emplace_back(codec::Value("microphoneEnabled"), codec::Value(m_microphoneEnabled));
    return codec::Value(std::move(map));
}

QCoro::Task<bool> GazeboSystemPipController::invokeContained(QString method,
                                                             codec::Value arguments)
{
    // Only these two exceptions become false; others reach the caller.
    try {
        co_await m_channel.invokeMethod(method, std::move(arguments));
    } catch (const MissingPluginException &) {
        co_return false;
    } catch (const PlatformException &) {
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> GazeboSystemPipController::stopNative(codec::Value identity)
{
    // Nothing attached counts as stopped, so a detach without a session sends no message.
    if (identity.isNull())
        co_return true;
    co_return co_await invokeContained(QStringLiteral("stop"), std::move(identity));
}

void GazeboSystemPipController::setSurface(GazeboPipSurface surface, bool notify)
{
    if (m_surface == surface)
        return;
    m_surface = surface;
    if (notify && !m_disposed)
        emit changed();
}

QCoro::Task<> GazeboSystemPipController::attachExistingRenderer(QString gazeboId,
                                                                qint64 generation,
                                                                bool microphoneEnabled,
                                                                QObject *owner,
                                                                QString sessionNonce)
{
    if (m_disposed)
        co_return;
    // An owner destroyed without a detach reads as null here and doesn't block the next one.
    if (m_owner && m_owner != owner)
        throw StateError(kOwnerTaken);
    if (gazeboId.isEmpty() || sessionNonce.isEmpty() || generation < 1)
        throw ArgumentError(kIncompleteSession);
    // Taken before the wait: if attach 5 is waiting for its stop when attach 6 begins, 5 finds 6
    // on resuming and leaves the fields alone.
    const quint64 attach = ++m_attachGeneration;
    // The same owner moving to another session stops the old one first. Repeating the same
    // identity skips the stop and only refreshes the flags.
    if (owner && m_owner == owner
        && (m_gazeboId != gazeboId || m_sessionNonce != sessionNonce
            || m_callGeneration != generation)) {
        // An enter still pending belongs to the old session and must not switch the new one to the
        // system surface.
        ++m_enterGeneration;
        QPointer self(this);
        // The fields still hold the old identity here, so they may be overwritten only after this
        // call.
        const bool confirmed = co_await stopNative(identity());
        if (!self || m_disposed || !confirmed || m_attachGeneration != attach)
            co_return; // the old session stays attached
        // Silent because the emit at the end announces the surface together with the new session.
        setSurface(GazeboPipSurface::full, false);
    }
    m_owner = owner;
    m_gazeboId = gazeboId;
    m_sessionNonce = sessionNonce;
    m_callGeneration = generation;
    m_hasRealVideoTrack = true;
    m_microphoneEnabled = microphoneEnabled;
    emit changed();
}

QCoro::Task<> GazeboSystemPipController::updateMicrophone(bool enabled)
{
    if (m_disposed)
        co_return;
    // Stored even with nothing attached, though a later attach replaces it with its own value.
    m_microphoneEnabled = enabled;
    if (m_owner && m_hasRealVideoTrack && m_gazeboId)
        co_await invokeContained(QStringLiteral("update"), arguments());
}

QCoro::Task<bool> GazeboSystemPipController::enterSystemPip()
{
    if (m_disposed || !m_owner || !m_hasRealVideoTrack || !m_gazeboId)
        co_return false;
    if (m_surface == GazeboPipSurface::system)
        co_return true;
    // Callers that arrive while an enter is pending share its answer instead of sending a second
    // message.
    SharedTask<bool> entering;
    if (m_entering) {
        entering = *m_entering;
    } else {
        const quint64 id = ++m_enteringId;
        entering = SharedTask<bool>(runEnter(m_enterGeneration, id));
        // The run may finish before it is stored here, with its cleanup already done. Storing it
        // then would leave a finished task that later enters would join and setInAppMini would
        // take for pending.
        if (!entering.isCompleted())
            m_entering = entering;
    }
    co_return co_await entering;
}

QCoro::Task<bool> GazeboSystemPipController::runEnter(quint64 enterGeneration, quint64 id)
{
    QPointer self(this);
    // Frees the slot only while this run is the newest one.
    const auto finish = [&self, id] {
        if (self && self->m_enteringId == id)
            self->m_entering.reset();
    };
    bool answer = false;
    try {
        const codec::Value reply =
            co_await m_channel.invokeMethod(QStringLiteral("enter"), arguments());
        // A reply that isn't a boolean counts as a refusal.
        answer = reply.is<bool>() && *reply.get<bool>();
    } catch (const MissingPluginException &) {
        answer = false;
    } catch (const PlatformException &) {
        answer = false;
    }
    // Must precede the checks below, since a voided enter returns there and would otherwise leave
    // its task in the slot.
    finish();
    if (!self || m_disposed || m_enterGeneration != enterGeneration || !m_owner
        || !m_hasRealVideoTrack || !m_gazeboId)
        co_return false;
    // If the platform's "entered" message came first, the surface is already system and no second
    // signal is emitted.
    if (answer)
        setSurface(GazeboPipSurface::system, true);
    co_return answer;
}

QCoro::Task<> GazeboSystemPipController::setInAppMini()
{
    if (m_disposed)
        co_return;
    // A pending enter counts too, because the window may open before its answer arrives. If the
    // exit isn't confirmed, the surface stays as it was.
    if (m_surface == GazeboPipSurface::system || m_entering) {
        ++m_enterGeneration; // the pending enter answers false
        QPointer self(this);
        const bool confirmed = co_await invokeContained(QStringLiteral("exit"), identity());
        if (!self || !confirmed)
            co_return;
    }
    setSurface(GazeboPipSurface::full, true);
}

QCoro::Task<> GazeboSystemPipController::detach()
{
    ++m_attachGeneration;
    ++m_enterGeneration;
    // Copied before the fields are cleared, because the stop message needs the old identity.
    codec::Value taken = identity();
    m_owner.clear();
    m_gazeboId.reset();
    m_sessionNonce.reset();
    m_callGeneration.reset();
    m_hasRealVideoTrack = false;
    m_surface = GazeboPipSurface::full;
    // The session is cleared before the wait, so platform messages are ignored meanwhile. Nothing
    // but the signal follows it, so an attach made during the stop keeps its fields.
    QPointer self(this);
    co_await stopNative(std::move(taken));
    if (self && !m_disposed)
        emit changed();
}

void GazeboSystemPipController::dispose()
{
    if (m_disposed)
        return;
    // Set before the detach, which therefore emits no changed signal.
    m_disposed = true;
    m_channel.setMethodCallHandler({});
    // Runs without being waited for, so dispose returns before the platform has confirmed the
    // stop.
    spawn(detach(), "detach the picture-in-picture renderer");
}

QCoro::Task<> GazeboSystemPipController::handleNativeCall(codec::MethodCall call)
{
    if (m_disposed || !call.arguments.is<codec::Map>() || !m_gazeboId)
        co_return;
    const codec::Value *gazeboId = call.arguments.find("gazeboId");
    const codec::Value *nonce = call.arguments.find("sessionNonce");
    const codec::Value *generation = call.arguments.find("generation");
    // A missing key leaves its pointer null, and the comparison below rejects it.
    const std::string *gazeboText = gazeboId ? gazeboId->get<std::string>() : nullptr;
    const std::string *nonceText = nonce ? nonce->get<std::string>() : nullptr;
    const std::optional<std::int64_t> generationValue =
        generation ? generation->asInteger() : std::nullopt;
    // All three parts must match: with "g1", "n1" and generation 3 attached, a message for "g1",
    // "n1" and generation 2 is dropped.
    if (!gazeboText || QString::fromStdString(*gazeboText) != *m_gazeboId || !nonceText
        || std::optional(QString::fromStdString(*nonceText)) != m_sessionNonce
        || !generationValue || std::optional<qint64>(*generationValue) != m_callGeneration)
        co_return;

    // Stays empty for an unknown method, which then reaches no handler.
    std::optional<GazeboPipNativeAction> action;
    if (call.method == "entered") {
        setSurface(GazeboPipSurface::system, true);
        action = GazeboPipNativeAction::entered;
    } else if (call.method == "exited") {
        setSurface(GazeboPipSurface::full, true);
        action = GazeboPipNativeAction::exited;
    } else if (call.method == "hangUp") {
        action = GazeboPipNativeAction::hangUp;
    } else if (call.method == "toggleMicrophone") {
        action = GazeboPipNativeAction::toggleMicrophone;
    }
    if (!action || !m_onAction)
        co_return;
    // The copy keeps the callable alive while its task waits, even if the action leads to this
    // controller's destruction.
    const ActionHandler handler = m_onAction;
    co_await handler(*action);
}

} // namespace quillora

#include "moc_gazebo_system_pip_controller.cpp"
