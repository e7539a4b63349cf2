// The camera sheet with a scripted camera: opening and its refusals, a page closed while the
// camera still opens, switching cameras (and falling back to the one in use), the shutter while
// a frame is taken, review, and how takePhotograph ends.

#include "event_loop.h"
#include "fake_clock.h"
#include "fake_overlays.h"
#include "features/attachments/data/device_camera_capture.h"
#include "features/attachments/presentation/camera_sheet_view_model.h"
#include "scripted_camera.h"

#include <QMediaDevices>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

using View = CameraSheetViewModel::View;
using Controls = CameraSheetViewModel::Controls;

// Gives a completer's future the task form that the tests hand to waitFor(), so the sheet's result
// can be awaited like the other operations.
QCoro::Task<std::optional<QByteArray>> resultOf(Completer<std::optional<QByteArray>>::Future future)
{
    co_return co_await future;
}

// Builds the model around a scripted camera and keeps a way to look at the preview it was given.
// The order of the members matters: preview is initialised first, then its pointer is handed to
// the model's unique_ptr. Answers must be scripted on the camera before the sheet is started.
struct Sheet {
    explicit Sheet(ScriptedCamera &camera, bool previewFails = false)
        : preview(new ScriptedPreview(previewFails)),
          model(camera, std::unique_ptr<CameraPreview>(preview))
    {
    }
    // Returns once opening is over, with a live stream or a refusal, so callers check which one
    // they got. A failed assertion here leaves only this helper, not the test that called it.
    void openAndSettle()
    {
        model.start();
        ASSERT_TRUE(runUntil([&] { return !model.opening(); }));
    }
    // Not owned here: the unique_ptr passed to the model owns the preview, so this pointer must
    // not be deleted or used after the model is gone.
    ScriptedPreview *preview;
    CameraSheetViewModel model;
};

TEST(CameraRefusal, IsReadFromTheFailureTextInAnyLetterCase)
{
    // Each word is tried in a different letter case, with and without the text around it. A text
    // that matches no known word, the empty one included, has to end as failed rather than as a
    // wrong claim about permission or hardware.
    const struct {
        const char *text;
        CameraRefusal refusal;
    } cases[] = {
        {"NotAllowedError: Permission denied", CameraRefusal::denied},
        {"notallowed", CameraRefusal::denied},
        {"The PERMISSION was withdrawn", CameraRefusal::denied},
        {"Access DENIED by policy", CameraRefusal::denied},
        {"NotFoundError", CameraRefusal::missing},
        {"No Device attached", CameraRefusal::missing},
        {"NotReadableError: busy", CameraRefusal::missing},
        {"notreadable", CameraRefusal::missing},
        {"Something else broke", CameraRefusal::failed},
        {"", CameraRefusal::failed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cameraRefusalFromText(QString::fromLatin1(c.text)), c.refusal);
    }
}

TEST(DeviceCamera, AsksForTheFacingNear1080pWithoutAudio)
{
    EXPECT_EQ(DeviceCameraCapture::videoConstraints(CameraFacing::front),
              (CameraVideoConstraints{QStringLiteral("user"), 1920, 1080, false}));
    EXPECT_EQ(DeviceCameraCapture::videoConstraints(CameraFacing::back).facingMode,
              QStringLiteral("environment"));
    EXPECT_FALSE(DeviceCameraCapture::deviceFor({}, CameraFacing::front));
}

TEST(DeviceCamera, AMachineWithoutACameraAnswersMissing)
{
    // This test asks the machine's real device list, not a scripted camera, so its outcome is
    // fixed only where that list is empty.
    if (!QMediaDevices::videoInputs().isEmpty())
        GTEST_SKIP() << "this machine has a camera";
    FakeClock clock;
    DeviceCameraCapture capture(clock);
    const CameraSession session = test::waitFor(capture.open(CameraFacing::front));
    EXPECT_FALSE(session.stream);
    EXPECT_EQ(session.refusal, CameraRefusal::missing);
    EXPECT_FALSE(session.canSwitch);
}

TEST(CameraSheet, OpensTheFrontCameraMirroredWithoutASwitchForOneCamera)
{
    ScriptedCamera camera;
    // The flag is the session's canSwitch: false stands for a device with one camera, which is why
    // showSwitch() is expected to be false below even though the picture is live.
    auto stream = camera.answerStream(false);
    Sheet sheet(camera);
    EXPECT_EQ(sheet.model.view(), View::Spinner);
    EXPECT_EQ(sheet.model.controls(), Controls::None);
    sheet.openAndSettle();
    EXPECT_EQ(camera.opens, QList<CameraFacing>{CameraFacing::front});
    EXPECT_EQ(sheet.model.view(), View::Live);
    EXPECT_TRUE(sheet.model.mirrored());
    EXPECT_FALSE(sheet.model.showSwitch());
    EXPECT_EQ(sheet.model.controls(), Controls::Shutter);
    EXPECT_EQ(sheet.preview->source(), stream);
}

TEST(CameraSheet, ShowsEachRefusalWithOnlyTheCloseButton)
{
    const struct {
        CameraRefusal refusal;
        const char *text;
    } cases[] = {
        {CameraRefusal::denied,
         "Нет доступа к камере. Разрешите его в настройках телефона и попробуйте снова."},
        {CameraRefusal::missing, "Камеру не нашли."},
        {CameraRefusal::failed, "Не удалось включить камеру. Попробуйте ещё раз."},
    };
    // A new camera and sheet for each row, so no refusal or scripted answer carries over to the
    // next.
    for (const auto &c : cases) {
        ScriptedCamera camera;
        camera.answerRefusal(c.refusal);
        Sheet sheet(camera);
        sheet.openAndSettle();
        EXPECT_EQ(sheet.model.view(), View::Refusal);
        EXPECT_EQ(sheet.model.refusalText(), QString::fromUtf8(c.text));
        EXPECT_EQ(sheet.model.controls(), Controls::None);
        EXPECT_FALSE(sheet.model.showSwitch());
    }
}

TEST(CameraSheet, APreviewThatCannotDrawStopsTheStreamAndFails)
{
    ScriptedCamera camera;
    auto stream = camera.answerStream(true);
    // The camera itself opens without trouble here; only the preview fails. The model already
    // holds a running stream at that point, so it has to stop it as well as report failed, or the
    // camera would stay on behind the refusal.
    Sheet sheet(camera, true);
    sheet.openAndSettle();
    EXPECT_TRUE(stream->stopped);
    EXPECT_EQ(sheet.model.refusal(), CameraRefusal::failed);
    EXPECT_EQ(sheet.model.view(), View::Refusal);
}

TEST(CameraSheet, ClosingWhileTheCameraOpensStopsTheLateStream)
{
    ScriptedCamera camera;
    camera.hold();
    Sheet sheet(camera);
    sheet.model.start();
    // Closing has to happen while the request is pending, so the test first waits until the camera
    // really has it. Closing earlier would check a different case.
    ASSERT_TRUE(runUntil([&] { return camera.waiting() == 1; }));
    // Taken before close(), which is what ends it; the last check reads an empty answer from it.
    auto result = sheet.model.result();
    sheet.model.close();
    // This stream arrives after the page is gone, so nothing shows it or could stop it later. The
    // model has to stop it on arrival and must not attach it to the preview.
    auto stream = std::make_shared<ScriptedStream>();
    camera.release({stream, std::nullopt, true});
    EXPECT_TRUE(runUntil([&] { return stream->stopped; }));
    EXPECT_FALSE(sheet.model.hasStream());
    EXPECT_EQ(sheet.preview->source(), nullptr);
    EXPECT_FALSE(test::waitFor(resultOf(result)).has_value());
}

TEST(CameraSheet, AFailedSwitchThatReopensTheFrontCameraKeepsItMirrored)
{
    ScriptedCamera camera;
    auto first = camera.answerStream(true);
    Sheet sheet(camera);
    sheet.openAndSettle();
    ASSERT_TRUE(sheet.model.showSwitch());
    // The label names the camera a tap would lead to, not the one in use: with the front camera
    // live it offers the back one.
    EXPECT_EQ(sheet.model.switchLabel(), QStringLiteral("Задняя камера"));

    // From here each opening waits for release(), which lets the test look at the state in the
    // middle of a switch and answer the two attempts one by one.
    camera.hold();
    sheet.model.flip();
    // The old stream is stopped before the new camera answers, so falling back means opening the
    // front camera again rather than resuming it.
    EXPECT_TRUE(first->stopped);
    EXPECT_TRUE(sheet.model.flipping());
    EXPECT_EQ(sheet.model.view(), View::Spinner);
    EXPECT_TRUE(sheet.model.showSwitch());
    EXPECT_FALSE(sheet.model.switchEnabled());
    EXPECT_EQ(sheet.model.controls(), Controls::None);
    sheet.model.flip(); // ignored while switching
    ASSERT_TRUE(runUntil([&] { return camera.waiting() == 1; }));
    camera.release({nullptr, CameraRefusal::failed, false}); // the back camera
    ASSERT_TRUE(runUntil([&] { return camera.waiting() == 1; }));
    auto again = std::make_shared<ScriptedStream>();
    camera.release({again, std::nullopt, true}); // the front one again
    ASSERT_TRUE(runUntil([&] { return !sheet.model.flipping(); }));
    // The list has exactly three entries: the first opening, the attempt at the back camera and
    // the fallback. A second flip() that was not ignored would have added another.
    EXPECT_EQ(camera.opens, (QList<CameraFacing>{CameraFacing::front, CameraFacing::back,
                                                 CameraFacing::front}));
    EXPECT_EQ(sheet.model.facing(), CameraFacing::front);
    EXPECT_TRUE(sheet.model.mirrored());
    EXPECT_EQ(sheet.model.view(), View::Live);
    EXPECT_EQ(sheet.preview->source(), again);
}

TEST(CameraSheet, ASwitchToTheBackCameraShowsItUnmirrored)
{
    ScriptedCamera camera;
    camera.answerStream(true);
    // Scripted answers are used in order: the first serves the opening, this one the switch.
    auto back = camera.answerStream(true);
    Sheet sheet(camera);
    sheet.openAndSettle();
    sheet.model.flip();
    ASSERT_TRUE(runUntil([&] { return !sheet.model.flipping(); }));
    EXPECT_EQ(sheet.model.facing(), CameraFacing::back);
    EXPECT_FALSE(sheet.model.mirrored());
    EXPECT_EQ(sheet.model.switchLabel(), QStringLiteral("Передняя камера"));
    EXPECT_EQ(sheet.preview->source(), back);
}

TEST(CameraSheet, ASwitchThatOpensNoCameraShowsTheLastRefusal)
{
    ScriptedCamera camera;
    camera.answerStream(true);
    camera.answerRefusal(CameraRefusal::missing);
    // The three answers go to the opening, the back camera and the fallback to the front one. Both
    // later attempts fail, missing then denied, and the sheet shows denied because it came last.
    // No stream is left to show, so the switch button goes too.
    camera.answerRefusal(CameraRefusal::denied);
    Sheet sheet(camera);
    sheet.openAndSettle();
    sheet.model.flip();
    ASSERT_TRUE(runUntil([&] { return !sheet.model.flipping(); }));
    EXPECT_EQ(sheet.model.refusal(), CameraRefusal::denied);
    EXPECT_EQ(sheet.model.view(), View::Refusal);
    EXPECT_FALSE(sheet.model.showSwitch());
    EXPECT_EQ(sheet.model.controls(), Controls::None);
}

TEST(CameraSheet, TheShutterTakesOneFrameAndReviewKeepsTheCameraRunning)
{
    ScriptedCamera camera;
    auto stream = camera.answerStream(true);
    Sheet sheet(camera);
    sheet.openAndSettle();
    // Keeps the capture pending until answerCapture(), so the second tap and the flip below really
    // fall within it.
    stream->holdCaptures = true;
    sheet.model.shoot();
    EXPECT_TRUE(sheet.model.capturing());
    sheet.model.shoot(); // a second tap while the frame is taken
    sheet.model.flip();  // no switch while capturing
    EXPECT_EQ(stream->captures, 1);
    EXPECT_FALSE(sheet.model.flipping());

    stream->answerCapture(QByteArray("photo-1"));
    ASSERT_TRUE(runUntil([&] { return sheet.model.photoBytes().has_value(); }));
    EXPECT_FALSE(sheet.model.capturing());
    EXPECT_EQ(sheet.model.view(), View::Photo);
    EXPECT_EQ(sheet.model.controls(), Controls::Review);
    EXPECT_FALSE(sheet.model.showSwitch());
    sheet.model.flip(); // no switch while a photo is reviewed
    EXPECT_EQ(camera.opens.size(), 1);

    sheet.model.retake();
    EXPECT_EQ(sheet.model.view(), View::Live);
    EXPECT_FALSE(stream->stopped);
    EXPECT_EQ(camera.opens.size(), 1); // not reopened
    EXPECT_EQ(sheet.preview->source(), stream);
}

TEST(CameraSheet, AFailedCaptureReturnsToTheLivePicture)
{
    ScriptedCamera camera;
    auto stream = camera.answerStream();
    Sheet sheet(camera);
    sheet.openAndSettle();
    stream->failCaptures = true;
    sheet.model.shoot();
    // A failed frame gives no photo to wait for, so the end of capturing is the only sign that the
    // attempt is over.
    ASSERT_TRUE(runUntil([&] { return !sheet.model.capturing(); }));
    EXPECT_EQ(sheet.model.view(), View::Live);
    EXPECT_EQ(sheet.model.controls(), Controls::Shutter);
}

TEST(CameraSheet, TakePhotographEndsWithTheBytesSentOrWithNone)
{
    const struct {
        const char *name;
        bool send;
        bool byOverlay; // the page closed by other means (Escape)
    } cases[] = {{"send", true, false}, {"close button", false, false}, {"escape", false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedCamera camera;
        auto stream = camera.answerStream();
        stream->frameBytes = QByteArray("png-bytes");
        FakeOverlays overlays;
        // Keeps the modal open until answerModal(), so takePhotograph stays suspended while the
        // test plays the user.
        overlays.holdAnswers(true);
        auto taking = takePhotograph(overlays, camera, [] { return std::make_unique<ScriptedPreview>(); });
        ASSERT_EQ(overlays.modals().size(), 1);
        const ModalRequest request = overlays.modals().first();
        EXPECT_EQ(request.source, QUrl(cameraSheetSource()));
        EXPECT_EQ(request.placement, PaneModalPlacement::FullWindow);
        // The page receives the view model as a plain QObject pointer in its properties. Reading
        // it back the same way gives the test the very sheet that takePhotograph is waiting on.
        auto *sheet = qobject_cast<CameraSheetViewModel *>(
            request.properties.value(QStringLiteral("sheet")).value<QObject *>());
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(runUntil([&] { return sheet->hasStream(); }));
        if (c.send) {
            sheet->shoot();
            ASSERT_TRUE(runUntil([&] { return sheet->photoBytes().has_value(); }));
            // The spy must exist before send(), since it records only signals emitted after it is
            // attached.
            QSignalSpy closed(sheet, &CameraSheetViewModel::closed);
            sheet->send();
            EXPECT_EQ(closed.count(), 1);
            overlays.answerModal(QVariant()); // the page closes
        } else if (c.byOverlay) {
            // The overlay goes away without send() or close() being called on the sheet.
            // takePhotograph still has to end with no photo and stop the stream.
            overlays.answerModal(std::nullopt);
        } else {
            sheet->close();
            // The same modal answer as after send(), so the difference between a photo and none
            // must come from the sheet, not from what the overlay returns.
            overlays.answerModal(QVariant());
        }
        const std::optional<QByteArray> photo = test::waitFor(std::move(taking));
        EXPECT_EQ(photo, c.send ? std::optional<QByteArray>("png-bytes") : std::nullopt);
        EXPECT_TRUE(stream->stopped);
    }
}

} // namespace
} // namespace quillora::test
