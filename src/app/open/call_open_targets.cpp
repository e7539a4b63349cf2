// The call screens for `--open`: the demo's first listed gazebo joined from the calls section (the
// pane beside the list in a wide window, the page in a narrow one), its own screen shared, the
// audio devices dialog and the screen-share picker over the call, and the mini call card over
// the chat list. Each goes the way the person's clicks would: the calls section, the gazebo,
// "Подключиться".

#include "app/open/open_target.h"

#include "core/async/completer.h"
#include "core/async/spawn.h"
#include "features/gazebos/call/gazebo_call_controller.h"
#include "features/gazebos/call/gazebo_video_track.h"
#include "features/gazebos/data/gazebo_store.h"
#include "features/gazebos/presentation/call/gazebo_audio_devices_model.h"
#include "features/gazebos/presentation/call/gazebo_screen_share_picker_model.h"
#include "features/gazebos/presentation/call/qt_capture_source_service.h"
#include "features/gazebos/screens/gazebo_screen_rows.h"
#include "features/home/presentation/home_view_model.h"
#include "ui/kit/overlays.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace quillora {

namespace {

// What to reach once the call is connected. joinFirstGazebo switches on it to act and openCall to
// tell when the place shows, so a new value needs a case in both and a registration at the end.
enum class CallPlace { call, share, devices, picker, mini };

QUrl callDocument(const char *name)
{
    return QUrl(QStringLiteral("qrc:/Quillora/features/gazebos/presentation/call/") +
                QLatin1String(name));
}

// Null when the home has no call control or one of another type; openCall reports that as a run
// without calls.
GazeboCallController *controllerOf(HomeViewModel &home)
{
    return dynamic_cast<GazeboCallController *>(home.callControl());
}

// Completes at the store's next change.
QCoro::Task<> nextChange(GazeboStore *store)
{
    // The connection is made before the await, so a change in between is not missed. The slot
    // completes a copy of the completer, and the connection is removed afterwards because the
    // caller loops, and each round would otherwise leave one behind.
    Completer<> changed;
    const auto connection = QObject::connect(store, &GazeboStore::changed, store,
                                             [changed]() mutable { changed.complete(); });
    co_await changed.future();
    QObject::disconnect(connection);
}

// How long an opened dialog takes to settle (the overlays' fade).
constexpr Duration kCallSettle = std::chrono::milliseconds(300);

// When the target's dialog was opened; the place shows once it has settled.
struct DialogOpening {
    // Empty until openModal is about to open the dialog, and settled() is false until then.
    std::optional<Instant> openedAt;
    bool settled(Clock &clock) const
    {
        // With an opening at 0 ms, the answer is false at 200 ms and true from 300 ms on.
        return openedAt && clock.now() - *openedAt >= kCallSettle;
    }
};

QCoro::Task<> openModal(Overlays *overlays, QUrl source, QObject *model,
                        std::shared_ptr<DialogOpening> opening, Clock *clock)
{
    // Leaves openedAt empty, so without overlays the dialog targets never count as shown.
    if (!overlays)
        co_return;
    ModalRequest request;
    request.source = std::move(source);
    request.properties.insert(QStringLiteral("model"), QVariant::fromValue(model));
    // The model can be destroyed by someone else while the dialog is up; the guard then prevents a
    // second deletion.
    QPointer guard(model);
    // Stamped before the await, which lasts as long as the dialog: a time taken after it would
    // mark the closing, not the opening.
    opening->openedAt = clock->now();
    co_await overlays->open(std::move(request));
    if (guard)
        guard->deleteLater();
}

// Follows a person's path step by step. The home, store or controller may vanish during any
// co_await, so the weak pointers still needed are tested again after each one, and the coroutine
// ends quietly if one is gone. The parameters are taken by value because the caller's context need
// not outlive the first suspension.
QCoro::Task<> joinFirstGazebo(QPointer<HomeViewModel> home, CallPlace place, Overlays *overlays,
                              Clock *clock, std::shared_ptr<DialogOpening> opening)
{
    if (!home)
        co_return;
    QPointer<GazeboStore> store = home->gazeboStore();
    QPointer<GazeboCallController> call = controllerOf(*home);
    if (!store || !call)
        co_return;
    // The first gazebo the list shows (a group's gazebo is not listed).
    const auto firstListed = [&store]() -> std::optional<Gazebo> {
        for (const Gazebo &gazebo : store->gazebos()) {
            if (GazeboScreenRows::isListed(gazebo))
                return gazebo;
        }
        return std::nullopt;
    };
    // The list is checked first, so one that is already loaded causes no wait; otherwise it is
    // checked again after each change of the store.
    while (store && !firstListed())
        co_await nextChange(store);
    if (!home || !store || !call)
        co_return;
    // The loop has just found a listed gazebo and nothing suspends in between, so the optional
    // holds a value. The gazebo is copied because the store may change during the join.
    const Gazebo first = *firstListed();
    // Comes before joinSelected(), which is given no gazebo and so depends on one having been
    // chosen.
    co_await home->joinGazebo(first);
    if (!home || !call)
        co_return;
    co_await call->joinSelected();
    // A join that ended in any other phase stops here, so no dialog is opened and no screen is
    // shared for a call that did not connect.
    if (!home || !call || call->phase() != GazeboCallPhase::connected)
        co_return;
    switch (place) {
    case CallPlace::call:
        break;
    case CallPlace::share: {
        // With no screens nothing is shared, and the share target never counts as shown.
        const QList<QScreen *> screens = QGuiApplication::screens();
        if (!screens.isEmpty())
            co_await call->setScreenShareEnabled(true, screens.first()->name());
        break;
    }
    case CallPlace::devices:
        co_await openModal(overlays, callDocument("GazeboAudioDevicesDialog.qml"),
                           new GazeboAudioDevicesModel(*call, home), opening, clock);
        break;
    case CallPlace::picker: {
        auto *sources = new QtCaptureSourceService(home);
        auto *picker = new GazeboScreenSharePickerModel(sources, *clock, home);
        // Started before the dialog is opened, as openModal does not return until the dialog is
        // closed.
        picker->start();
        co_await openModal(overlays, callDocument("GazeboScreenSharePicker.qml"), picker, opening,
                           clock);
        break;
    }
    case CallPlace::mini:
        // openCall had switched to the calls section; the mini card appears once the running call
        // is left for the chats.
        home->selectSection(RailItem::chats);
        break;
    }
}

// Fails at once when the home lacks a gazebo store or a call controller. Otherwise it starts the
// join in the background and returns a check that tells whether the place can be seen yet.
OpenResult openCall(OpenTargetContext &context, CallPlace place)
{
    HomeViewModel &home = context.home;
    if (!home.gazeboStore() || !controllerOf(home))
        return OpenResult::failed(QStringLiteral("this run has no calls"));
    home.selectSection(RailItem::calls);
    // Shared by the coroutine, which writes the opening time, and the check below, which reads it;
    // either may outlive the other.
    auto opening = std::make_shared<DialogOpening>();
    spawn(joinFirstGazebo(QPointer(&home), place, context.overlays, &context.clock, opening),
          "open the call");
    return OpenResult::showing([home = QPointer(&home), place, opening,
                                clock = &context.clock] {
        // Looked up again on each check, so a home that has gone gives false rather than a
        // dangling pointer.
        GazeboCallController *call = home ? controllerOf(*home) : nullptr;
        if (!call || call->phase() != GazeboCallPhase::connected)
            return false;
        switch (place) {
        case CallPlace::share: {
            // Once the stage has a picture of the shared screen to draw.
            const std::optional<GazeboScreenShare> share = call->screenShare();
            // Sharing may be on before a frame has arrived: the track must exist and report a
            // non-empty size, so 0 by 0 still counts as not shown.
            return call->screenSharing() && share && share->track
                   && !share->track->frameSize().isEmpty();
        }
        case CallPlace::mini:
            return home->miniCallShown();
        case CallPlace::devices:
        case CallPlace::picker:
            // Both dialogs wait out the fade, so that a screenshot does not catch them half
            // transparent.
            return opening->settled(*clock);
        case CallPlace::call:
            // In a wide window the connected call is already beside the list; a compact one must
            // also have opened the call page.
            return !home->compact() || home->callPageOpen();
        }
        return true;
    });
}

} // namespace

} // namespace quillora

// The registrations stand outside the namespace, hence the qualified names. Each lambda captures
// nothing and differs from the others just in the CallPlace it passes to openCall.
QUILLORA_OPEN_TARGET(callTarget, {
    .name = QStringLiteral("call"),
    .argument = {},
    .description = QStringLiteral("the demo's first gazebo joined and connected"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openCall(context, quillora::CallPlace::call);
    },
})

QUILLORA_OPEN_TARGET(callShareTarget, {
    .name = QStringLiteral("call-share"),
    .argument = {},
    .description = QStringLiteral("the call with one's own first screen shared"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openCall(context, quillora::CallPlace::share);
    },
})

QUILLORA_OPEN_TARGET(audioDevicesTarget, {
    .name = QStringLiteral("audio-devices"),
    .argument = {},
    .description = QStringLiteral("the call's audio devices dialog"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openCall(context, quillora::CallPlace::devices);
    },
})

QUILLORA_OPEN_TARGET(screenSharePickerTarget, {
    .name = QStringLiteral("screen-share-picker"),
    .argument = {},
    .description = QStringLiteral("the call's screen-share picker"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openCall(context, quillora::CallPlace::picker);
    },
})

QUILLORA_OPEN_TARGET(callMiniTarget, {
    .name = QStringLiteral("call-mini"),
    .argument = {},
    .description = QStringLiteral("the chat list with the mini call card"),
    .open = [](quillora::OpenTargetContext &context) {
        return quillora::openCall(context, quillora::CallPlace::mini);
    },
})
