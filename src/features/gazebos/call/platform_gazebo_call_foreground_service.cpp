/*
 * Turns messages arriving on the method channel into runs of the registered action handler, while
 * the service operations themselves answer with constants. The channel and the handler live in a
 * shared block that the channel's closure holds weakly. Each path that awaits first copies what it
 * needs and drops its strong reference, so the service may go away, or the handler be replaced,
 * while a message is in flight. An action is parsed, checked, handed to the handler and then
 * acknowledged by its id.
 */
#include "features/gazebos/call/platform_gazebo_call_foreground_service.h"

namespace quillora {

struct PlatformGazeboCallForegroundService::Shared {
    explicit Shared(BinaryMessenger &messenger) : channel(kChannel, messenger) {}
    MethodChannel channel;
    // Empty until setActionHandler stores one; "requestReady" and "action" both test it before
    // sending anything.
    ActionHandler actionHandler;
};

namespace {

// Sends a message of ours; nobody answering it, or the platform refusing it, counts as not
// done.
QCoro::Task<> sendContained(MethodChannel channel, QString method, codec::Value arguments = {})
{
    try {
        // The channel and method are parameters by value, so the coroutine frame keeps them alive
        // while this is suspended.
        co_await channel.invokeMethod(method, std::move(arguments));
    } catch (const MissingPluginException &) {
    } catch (const PlatformException &) {
    }
}

// Gives none for a missing key as well as for a value of another type, so callers need one test
// for both.
std::optional<QString> textOf(const codec::Value *value)
{
    if (!value)
        return std::nullopt;
    const std::string *text = value->get<std::string>();
    if (!text)
        return std::nullopt;
    return QString::fromStdString(*text);
}

QCoro::Task<> handleAction(std::weak_ptr<PlatformGazeboCallForegroundService::Shared> weak,
                           codec::Value arguments);

} // namespace

PlatformGazeboCallForegroundService::PlatformGazeboCallForegroundService(
    BinaryMessenger &messenger)
    : m_shared(std::make_shared<Shared>(messenger))
{
    // A strong pointer captured in the handler would keep the block alive for as long as the
    // handler stays registered; the weak one lets it go with the service.
    std::weak_ptr<Shared> weak = m_shared;
    m_shared->channel.setMethodCallHandler(
        [weak](codec::MethodCall call) -> QCoro::Task<codec::MethodResult> {
            // Captures of a coroutine lambda live in the closure object, not in the coroutine
            // frame, so `weak` is read before the first co_await of each branch and not touched
            // afterwards.
            if (call.method == "audioActivationChanged")
                co_return codec::MethodResult::success(false);
            if (call.method == "requestReady") {
                std::shared_ptr<Shared> shared = weak.lock();
                if (shared && shared->actionHandler) {
                    MethodChannel channel = shared->channel;
                    // Released before the await, so a suspended send does not keep the block and
                    // its action handler alive.
                    shared.reset();
                    co_await sendContained(channel, QStringLiteral("ready"));
                }
                co_return codec::MethodResult::success();
            }
            if (call.method == "action") {
                // A dropped action also returns success here; whether it was accepted shows in the
                // separate "ackAction" message.
                co_await handleAction(weak, std::move(call.arguments));
                co_return codec::MethodResult::success();
            }
            co_return codec::MethodResult::success();
        });
}

PlatformGazeboCallForegroundService::~PlatformGazeboCallForegroundService()
{
    // Stops new messages from reaching the closure. An action that has already made its copies of
    // the channel and the handler can still finish and send its acknowledgement.
    m_shared->channel.setMethodCallHandler({});
}

namespace {

// Checks in two stages: first the fields each action needs, then the microphone flag, whose rule
// depends on the action. An early return means no acknowledgement.
QCoro::Task<> handleAction(std::weak_ptr<PlatformGazeboCallForegroundService::Shared> weak,
                           codec::Value arguments)
{
    if (!arguments.is<codec::Map>())
        co_return;
    const std::optional<QString> gazeboId = textOf(arguments.find("gazeboId"));
    const std::optional<QString> sessionNonce = textOf(arguments.find("sessionNonce"));
    const codec::Value *generationValue = arguments.find("generation");
    const std::optional<std::int64_t> generation =
        generationValue ? generationValue->asInteger() : std::nullopt;
    const std::optional<QString> actionId = textOf(arguments.find("actionId"));
    const std::optional<QString> actionName = textOf(arguments.find("action"));
    // A generation of 0 is dropped here, and so is an empty actionId, because the acknowledgement
    // names the action by that id. An empty gazeboId or sessionNonce passes and reaches the
    // handler.
    if (!gazeboId || !sessionNonce || !generation || *generation < 1 || !actionId
        || actionId->isEmpty() || !actionName)
        co_return;
    const std::optional<GazeboForegroundCallAction> action =
        fromName<GazeboForegroundCallAction>(*actionName);
    if (!action)
        co_return;
    std::shared_ptr<PlatformGazeboCallForegroundService::Shared> shared = weak.lock();
    if (!shared || !shared->actionHandler)
        co_return;

    const codec::Value *enabledValue = arguments.find("microphoneEnabled");
    // Holds a value for a boolean alone; absent, null and wrongly typed values all leave it empty,
    // so the raw value is looked at again below to tell them apart.
    std::optional<bool> microphoneEnabled;
    if (enabledValue && enabledValue->is<bool>())
        microphoneEnabled = *enabledValue->get<bool>();
    // For "hangUp", a flag that is absent, null or true leaves this true, while the text "yes"
    // makes it false. For "setMicrophoneEnabled", "yes" returns at once.
    bool runHandler = true;
    if (*action == GazeboForegroundCallAction::setMicrophoneEnabled) {
        if (!microphoneEnabled)
            co_return;
    } else if (enabledValue && !enabledValue->isNull() && !microphoneEnabled) {
        // A hang-up with a value of the wrong type is still acknowledged, not carried out.
        runHandler = false;
    }

    // Copy first, then release: the handler may suspend, and a later setActionHandler call or the
    // end of the service must not destroy the callable while it runs.
    MethodChannel channel = shared->channel;
    const PlatformGazeboCallForegroundService::ActionHandler handler = shared->actionHandler;
    shared.reset();
    if (runHandler) {
        try {
            co_await handler(*gazeboId, *sessionNonce, *generation, *action, microphoneEnabled);
        } catch (...) {
            // The platform hears of the action either way; the call keeps its own state.
        }
    }
    // Built and sent after the handler has finished, so the acknowledgement also marks the end of
    // its work.
    codec::Value ack(codec::Map{{codec::Value("actionId"), codec::Value(actionId->toStdString())}});
    co_await sendContained(channel, QStringLiteral("ackAction"), std::move(ack));
}

} // namespace

QCoro::Task<bool> PlatformGazeboCallForegroundService::prepare(GazeboForegroundCall)
{
    co_return true;
}

QCoro::Task<bool> PlatformGazeboCallForegroundService::start(GazeboForegroundCall)
{
    co_return false;
}

QCoro::Task<> PlatformGazeboCallForegroundService::update(GazeboForegroundCall)
{
    co_return;
}

QCoro::Task<> PlatformGazeboCallForegroundService::stop(QString, qint64, QString)
{
    co_return;
}

QCoro::Task<> PlatformGazeboCallForegroundService::clearPreparedCall()
{
    co_return;
}

QCoro::Task<bool> PlatformGazeboCallForegroundService::prepareScreenCapture()
{
    co_return true;
}

QCoro::Task<> PlatformGazeboCallForegroundService::stopScreenCapture()
{
    co_return;
}

void PlatformGazeboCallForegroundService::setActionHandler(ActionHandler handler)
{
    // Applies from the next message on, since a running action holds its own copy of the previous
    // handler. Storing an empty handler makes later actions be dropped.
    m_shared->actionHandler = std::move(handler);
}

} // namespace quillora
