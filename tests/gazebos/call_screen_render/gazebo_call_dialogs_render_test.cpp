// The call's dialogs and small views in both themes: the audio devices dialog (loading, failed,
// devices, a switch pending), the screen-share picker (screens, windows, loading, failed,
// empty), the mini call card (joining, connected, recording, a speaker) and the notices.

#include "../call_screen/call_screen_fixture.h"
#include "../call_screen/fake_capture_source_service.h"
#include "call_render_support.h"
#include "core/async/spawn.h"
#include "features/gazebos/domain/gazebo_recording_source.h"
#include "features/gazebos/presentation/call/gazebo_audio_devices_model.h"
#include "features/gazebos/presentation/call/gazebo_mini_call_overlay_model.h"
#include "features/gazebos/presentation/call/gazebo_screen_share_picker_model.h"
#include "features/gazebos/presentation/call/qml_types/capture_thumbnail_images.h"
#include "render_harness.h"
#include "ui/kit/qml_types/app_theme.h"

#include <QAccessible>
#include <QQuickItem>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

// Ids are plain Latin text, while labels are decoded as UTF-8 because the tests pass Cyrillic
// ones.
MediaDeviceInfo device(const char *id, const char *label, const QString &kind)
{
    return MediaDeviceInfo{QString::fromLatin1(id), QString::fromUtf8(label), kind};
}

// Checks a button as assistive technology sees it, by role and name. A failed ASSERT leaves this
// helper and not the calling test, so the checks after the call still run.
void expectButton(QQuickItem &root, const char *key, const QString &name)
{
    // Names the button in failure messages, which would otherwise point at the same lines for each
    // call.
    SCOPED_TRACE(key);
    QQuickItem *item = findItem(root, key);
    ASSERT_NE(item, nullptr);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(item);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Button);
    EXPECT_EQ(node->text(QAccessible::Name), name);
}

// The items below `item` named `name`.
void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &found)
{
    // The given item is tested too, and the walk goes on below a match, so nested items of the
    // same name are found.
    if (item->objectName() == name)
        found.append(item);
    // Follows the visual children, which is where items created by a view belong, whatever their
    // QObject parent is.
    for (QQuickItem *child : item->childItems())
        collect(child, name, found);
}

// Shows a dialog document on the shared backdrop with its model, takes the picture and then runs
// the caller's checks. The model is passed as a bare pointer, so the caller keeps it alive through
// the render.
RenderResult renderDialog(RenderHarness &harness, const char *document, QObject *model,
                          const QString &picture, std::function<void(QQuickItem &)> inspect = {})
{
    return harness.render(callFixtureDocument("DialogBackdrop.qml"),
                          {.size = QSize(1280, 720),
                           .initialProperties = {{"source", QUrl(callDocument(document))},
                                                 {"model", QVariant::fromValue(model)}},
                           .screenshotName = picture,
                           .prepare = [](QQuickItem &root) {
                               // Thumbnails decode off the UI thread: the picture waits for them.
                               QList<QQuickItem *> images;
                               // The search starts at the window's content item and not at `root`,
                               // so items placed beside the root are found as well.
                               collect(root.window()->contentItem(),
                                       QStringLiteral("gazebo-screen-share-thumbnail"), images);
                               // A dialog without thumbnails leaves the list empty, and the wait
                               // then ends at its first check.
                               runUntil([&] {
                                   for (QQuickItem *image : images) {
                                       // Hidden images are not waited for, so a source without a
                                       // picture need not hold up the shot.
                                       if (image->isVisible() && image->property("status").toInt() != 1)
                                           return false;
                                   }
                                   return true;
                               }, 5'000);
                           },
                           .inspect = std::move(inspect)});
}

TEST(GazeboCallDialogsRender, AudioDevices)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    for (const Themed &theme : kThemes) {
        // Harness, fixture and model are created anew for each pair of theme and state, so no
        // picture depends on the one before it.
        for (const char *state : {"loading", "failed", "devices", "pending"}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(state), QLatin1String(theme.name)).toStdString());
            RenderHarness harness;
            // Set before the document is loaded, so its first frame already has the right theme.
            AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
            CallScreenFixture f;
            // These are the backend's devices. The ones the dialog shows come from the session
            // snapshot further down, which repeats the same ids and labels.
            f.audioBackend.devices = {
                device("mic-1", "Встроенный микрофон", MediaDeviceInfo::kAudioInput),
                device("mic-2", "Гарнитура Jabra Evolve2", MediaDeviceInfo::kAudioInput),
                device("out-1", "Динамики", MediaDeviceInfo::kAudioOutput),
                device("out-2", "Наушники", MediaDeviceInfo::kAudioOutput)};
            f.audioBackend.selectedInput = QStringLiteral("mic-1");
            f.audioBackend.selectedOutput = QStringLiteral("out-1");
            const QString which = QString::fromLatin1(state);
            f.audioBackend.holdListing = which == QLatin1String("loading");
            f.audioBackend.failListing = which == QLatin1String("failed");
            // The room is used right after this, so the call has to be connected first.
            f.joinConnected(QStringLiteral("g1"));
            f.room()->devices = {};
            // The room's own list: unanswered while loading, failing for the failed picture.
            if (which == QLatin1String("loading"))
                f.hang(f.room()->onAudioDevices);
            // The answer is a failure each time and not just once, so asking again during the six
            // seconds passed below cannot succeed either.
            if (which == QLatin1String("failed"))
                f.room()->onAudioDevices.answerAlways(
                    []() -> GazeboAudioDevices { throw std::runtime_error("no devices"); });
            // An empty snapshot goes in before the dialog's model is built, so the model starts
            // with no known devices. Without this step the loading and failed states could be
            // replaced by a list.
            f.devices.installSessionSnapshot({});
            GazeboAudioDevicesModel dialog(*f.call);
            f.settle();
            if (which == QLatin1String("failed"))
                f.pass(6s);
            // Declared outside the branch that fills it, because the switch must stay unanswered
            // until the picture has been taken.
            std::optional<Completer<>> held;
            if (which == QLatin1String("devices") || which == QLatin1String("pending")) {
                GazeboAudioDevices devices;
                devices.inputs = {{QStringLiteral("mic-1"), QStringLiteral("Встроенный микрофон")},
                                  {QStringLiteral("mic-2"), QStringLiteral("Гарнитура Jabra Evolve2")}};
                devices.outputs = {{QStringLiteral("out-1"), QStringLiteral("Динамики")},
                                   {QStringLiteral("out-2"), QStringLiteral("Наушники")}};
                devices.selectedInputId = QStringLiteral("mic-1");
                devices.selectedOutputId = QStringLiteral("out-1");
                // Installed while the model already exists, so the devices reach it as a change,
                // as they would in an open dialog.
                f.devices.installSessionSnapshot(devices);
                // The meter reads this level out as 60 %, as checked below, so its scale is not
                // the raw level, which would give 12 %.
                f.room()->emitAudioLevel(0.12);
                f.settle();
            }
            if (which == QLatin1String("pending")) {
                // The hold must be in place before select(), or the switch could finish before the
                // pending state is seen.
                held = f.room()->onSetAudioOutputDevice.hold();
                dialog.select(QStringLiteral("out-2"), false);
                f.settle();
                ASSERT_TRUE(dialog.pending());
            }
            // A pending switch is not a content of its own: the list of devices stays and is
            // merely blocked. For the other states the name of the state is also the expected
            // content.
            ASSERT_EQ(dialog.content(), which == QLatin1String("pending") ? QStringLiteral("devices")
                                                                          : which);
            const RenderResult result = renderDialog(
                harness, "GazeboAudioDevicesDialog.qml", &dialog,
                callShot(QStringLiteral("gazebo-audio-devices-") + which, theme),
                [&](QQuickItem &root) {
                    QQuickItem *content = findItem(root, "gazebo-audio-devices-dialog");
                    ASSERT_NE(content, nullptr);
                    // An upper limit and not an exact width; the window is 1280 wide, so the
                    // dialog must not stretch to fill it.
                    EXPECT_LE(content->width(), 460);
                    if (which == QLatin1String("devices") || which == QLatin1String("pending")) {
                        QQuickItem *row = findItem(root, "audio-device-mic-2");
                        ASSERT_NE(row, nullptr);
                        EXPECT_EQ(row->height(), 36);
                        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(row);
                        ASSERT_NE(node, nullptr);
                        EXPECT_EQ(node->role(), QAccessible::Button);
                        // The switch in progress is for an output, yet this microphone row is
                        // unavailable too: one pending switch blocks both lists.
                        EXPECT_EQ(node->text(QAccessible::Description),
                                  which == QLatin1String("pending") ? QStringLiteral("Недоступно")
                                                                    : QString());
                        // The progress item exists in both states and differs only in visibility,
                        // so it is looked up without a branch.
                        EXPECT_EQ(findItem(root, "gazebo-audio-device-progress")->isVisible(),
                                  which == QLatin1String("pending"));
                        QQuickItem *meter = findItem(root, "gazebo-microphone-level");
                        EXPECT_EQ(QAccessible::queryAccessibleInterface(meter)->text(QAccessible::Name),
                                  QStringLiteral("Уровень микрофона 60 %"));
                        QQuickItem *volume = findItem(root, "gazebo-output-volume");
                        EXPECT_TRUE(volume->isEnabled());
                        // No volume has been set in this test, so the slider has to show the full
                        // default.
                        EXPECT_DOUBLE_EQ(volume->property("value").toDouble(), 1.0);
                    }
                    if (which == QLatin1String("failed"))
                        EXPECT_TRUE(findItem(root, "gazebo-audio-device-retry")->isVisible());
                });
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            // The held switch is completed once the picture is done, so no request is left waiting
            // when the fixture goes away.
            if (held)
                held->complete();
            // The loading state kept the backend's listing open. It is ended with an error, since
            // no devices are needed any more.
            if (which == QLatin1String("loading"))
                f.audioBackend.heldListing.completeError(std::runtime_error("the test ended"));
            // Disposing and settling happen while the call and its fixture still exist, so work
            // that was queued can finish against live objects.
            dialog.dispose();
            f.settle();
        }
    }
}

TEST(GazeboCallDialogsRender, ScreenSharePicker)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    for (const Themed &theme : kThemes) {
        for (const char *state : {"screens", "windows", "loading", "failed", "empty"}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(state), QLatin1String(theme.name)).toStdString());
            const QString which = QString::fromLatin1(state);
            RenderHarness harness;
            // The engine is new in each pass, so the thumbnail images are installed on it again,
            // before the dialog asks for them.
            installCaptureThumbnails(harness.engine());
            AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
            FakeClock clock;
            FakeCaptureSourceService service;
            // For the empty state the service still answers, with no sources. That is what
            // separates it from loading, where no answer comes.
            if (which != QLatin1String("empty")) {
                service.screens = {screenSource(QStringLiteral("DP-1"), QStringLiteral("Экран 1"), QColor(0x4C, 0x7E, 0xF3)),
                                   screenSource(QStringLiteral("HDMI-1"), QStringLiteral("Экран 2"), QColor(0x45, 0xCF, 0x91))};
                // The list mixes a long title, a source without a thumbnail in third place and
                // five different colours, so one picture covers these cases of a tile.
                service.windows = {windowSource(QStringLiteral("window:1"), QStringLiteral("Квартальный отчёт — Документы"), QColor(0xF4, 0xA2, 0x3B)),
                                   windowSource(QStringLiteral("window:2"), QStringLiteral("Терминал"), QColor(0x33, 0x33, 0x33)),
                                   CaptureSource{QStringLiteral("window:3"), QStringLiteral("Без миниатюры"), CaptureSourceKind::window, {}},
                                   windowSource(QStringLiteral("window:4"), QStringLiteral("Браузер"), QColor(0x88, 0x66, 0xCC)),
                                   windowSource(QStringLiteral("window:5"), QStringLiteral("Почта"), QColor(0x66, 0xAA, 0xCC))};
            }
            // The failed state is a listing that never gets an answer, not one that returns an
            // error. It differs from loading just by the ten seconds passed below.
            service.hold = which == QLatin1String("loading") || which == QLatin1String("failed");
            GazeboScreenSharePickerModel picker(&service, clock);
            picker.start();
            drainEventLoop();
            // start() lists screens first, so the windows need a second listing and a second
            // drain.
            if (which == QLatin1String("windows")) {
                picker.setKind(QStringLiteral("windows"));
                drainEventLoop();
            }
            if (which == QLatin1String("failed")) {
                // Ten seconds is the picker's limit for an answer; the drain then lets the model
                // act on it.
                clock.advance(10s);
                drainEventLoop();
            }
            // Picks the second source, HDMI-1 or window:2, so the screens and windows pictures
            // show a selection. The other states have nothing to pick from and keep their confirm
            // button disabled.
            if (!service.hold && picker.sources().size() > 1)
                picker.choose(picker.sources().at(1).id);
            const RenderResult result = renderDialog(
                harness, "GazeboScreenSharePicker.qml", &picker,
                callShot(QStringLiteral("gazebo-screen-share-picker-") + which, theme),
                [&](QQuickItem &root) {
                    QQuickItem *dialog = findItem(root, "gazebo-screen-share-picker");
                    ASSERT_NE(dialog, nullptr);
                    // The size is the same in all five states, so the dialog does not jump when a
                    // listing arrives or fails.
                    EXPECT_EQ(dialog->size(), QSizeF(760, 620));
                    QQuickItem *confirm = findItem(root, "gazebo-screen-share-confirm");
                    // Compared with the model and not with a constant, so one check covers the
                    // states with a pick and those without.
                    EXPECT_EQ(confirm->isEnabled(), picker.canStart());
                    if (which == QLatin1String("windows")) {
                        // Five takes the third Russian plural form, after the forms for one and
                        // two covered by the model's own test.
                        EXPECT_EQ(findItem(root, "gazebo-screen-share-source-count")->property("text").toString(),
                                  QStringLiteral("5 окон"));
                        QQuickItem *tile = findItem(root, "window:1");
                        ASSERT_NE(tile, nullptr);
                        // The width has only an upper limit, while the height is exact.
                        EXPECT_LE(tile->width(), 260);
                        EXPECT_EQ(tile->height(), 180);
                    }
                    if (which == QLatin1String("failed"))
                        EXPECT_TRUE(findItem(root, "gazebo-screen-share-retry")->isVisible());
                });
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            // The picker is closed before the held requests are ended, so their late errors find
            // it already finished.
            picker.close();
            // A request that timed out is still held by the fake, so the failed state has one to
            // complete here as well as the loading state. The drain then lets the waiting code end
            // while the picker and the service exist.
            for (auto &held : service.held)
                held.completeError(std::runtime_error("the test ended"));
            drainEventLoop();
        }
    }
}

// Whether a recording runs follows from the start time, so the two answers cannot disagree. There
// is no setter: a test writes the field and emits the signal itself.
class FixedRecording final : public GazeboRecordingSource {
public:
    std::optional<Instant> startedAt;
    bool recordingActive() const override { return startedAt.has_value(); }
    std::optional<Instant> recordingStartedAt() const override { return startedAt; }
};

TEST(GazeboCallDialogsRender, MiniCall)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    for (const Themed &theme : kThemes) {
        for (const char *state : {"joining", "connected", "recording", "speaker"}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(state), QLatin1String(theme.name)).toStdString());
            const QString which = QString::fromLatin1(state);
            RenderHarness harness;
            AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
            CallScreenFixture f;
            FixedRecording recording;
            if (which == QLatin1String("joining")) {
                // With the ticket held, the join cannot finish, and the card is drawn in its
                // joining state.
                f.hang(f.onTicket);
                // The join is started without being awaited, because it stays unfinished while the
                // picture is taken.
                spawn(f.call->join(f.gazebo(QStringLiteral("g1")), true), "join");
                f.settle();
            } else {
                f.joinConnected(QStringLiteral("g1"));
                // Three people with identities me, u1 and u2. Index 2 speaks, which is why the
                // speaker's item is looked up under u2 below.
                f.room()->setParticipants(roomPeople(3, which == QLatin1String("speaker") ? QList{2} : QList<int>{}));
                f.room()->emitChanged();
                // More than a minute passes, so the duration on the card has a minute part as well
                // as seconds.
                f.pass(65s);
            }
            if (which == QLatin1String("recording")) {
                // The recording began 60 seconds ago, within the 65 seconds just passed, so it
                // starts after the call does. The overlay is built later and reads this state when
                // it is created.
                recording.startedAt = f.clock.now() - 60s;
                emit recording.changed();
            }
            int opened = 0;
            GazeboMiniCallOverlayModel overlay(*f.call, &recording, f.clock, [&opened] { ++opened; });
            const RenderResult result = harness.render(
                callFixtureDocument("MiniCallFixture.qml"),
                {.size = QSize(1280, 720),
                 .initialProperties = {{"model", QVariant::fromValue<QObject *>(&overlay)}},
                 .screenshotName = callShot(QStringLiteral("gazebo-mini-call-") + which, theme),
                 .inspect = [&](QQuickItem &root) {
                     QQuickItem *card = findItem(root, "gazebo-mini-call-position");
                     ASSERT_NE(card, nullptr);
                     // The starting corner: 1280 - 12 - 280 = 988 from the left and 12 from the
                     // top, the same place the model's own test expects.
                     EXPECT_EQ(sceneRect(card), QRectF(1280 - 12 - 280, 12, 280, 72));
                     // The return and leave buttons must be there in all four states, so a call
                     // can be left even while it is still joining.
                     expectButton(root, "gazebo-mini-call-return",
                                  QStringLiteral("Вернуться в звонок «Беседка g1»"));
                     expectButton(root, "gazebo-mini-call-leave", QStringLiteral("Покинуть беседку"));
                     // The microphone cannot be switched until the call is connected; joining is
                     // the one state here before that.
                     EXPECT_EQ(findItem(root, "gazebo-mini-call-mute")->isEnabled(),
                               which != QLatin1String("joining"));
                     // The item's name carries the speaker's identity, so this also proves that
                     // the right person is shown.
                     if (which == QLatin1String("speaker"))
                         EXPECT_NE(findItem(root, "gazebo-mini-call-speaker-u2"), nullptr);
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            // Disposed while the call, the recording source and the clock it was given are still
            // alive.
            overlay.dispose();
        }
    }
}

// The notices need no model: the fixture document is loaded without properties, and the test rests
// on the picture and the render result.
TEST(GazeboCallDialogsRender, Notices)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    for (const Themed &theme : kThemes) {
        RenderHarness harness;
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        const RenderResult result = harness.render(
            callFixtureDocument("NoticesFixture.qml"),
            {.size = QSize(1280, 720),
             .screenshotName = callShot(QStringLiteral("gazebo-call-notices"), theme)});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
    }
}

} // namespace
