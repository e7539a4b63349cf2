/*
 * Checks the model that offers screens or windows for sharing, with a fake service and a fake
 * clock. Listings are asynchronous: start, a change of kind and retry set them off, and the event
 * loop has to be drained before the result shows. With hold set, the fake leaves requests open, so
 * a test can answer them by index in whatever order it needs, or let them run out of time.
 * Thumbnail updates arrive separately, as announcements from the service.
 */
#include "fake_capture_source_service.h"
#include "fake_clock.h"
#include "event_loop.h"
#include "features/gazebos/presentation/call/gazebo_screen_share_picker_model.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

using namespace std::chrono_literals;

TEST(GazeboScreenSharePickerModel, ListsScreensPicksAndCountsWithThePluralRule)
{
    FakeClock clock;
    FakeCaptureSourceService service;
    service.screens = {screenSource("s1", "Экран 1"), screenSource("s2", "Экран 2")};
    service.windows = {windowSource("w1", "Заметки")};
    GazeboScreenSharePickerModel picker(&service, clock);
    // The model reports loading even before start() is called, so a view has no blank state to
    // draw.
    EXPECT_EQ(picker.body(), QStringLiteral("loading"));
    picker.start();
    drainEventLoop();
    EXPECT_EQ(picker.body(), QStringLiteral("sources"));
    EXPECT_EQ(picker.countLine(), QStringLiteral("2 экрана"));
    EXPECT_FALSE(picker.canStart());
    picker.choose(QStringLiteral("s2"));
    EXPECT_EQ(picker.selectedId(), QStringLiteral("s2"));

    picker.setKind(QStringLiteral("windows"));
    // Checked before the event loop runs: the pick of s2 is gone as soon as the kind changes, not
    // when the windows arrive.
    EXPECT_FALSE(picker.canStart()) << "a new listing needs a new pick";
    drainEventLoop();
    EXPECT_EQ(picker.countLine(), QStringLiteral("1 окно"));
    EXPECT_EQ(service.asked,
              (QList<CaptureSourceKind>{CaptureSourceKind::screen, CaptureSourceKind::window}));
    picker.setKind(QStringLiteral("windows"));
    EXPECT_EQ(service.asked.size(), 2) << "the current kind lists nothing";

    // A successful listing with no entries has a body of its own, distinct from a failed one.
    service.windows.clear();
    picker.retry();
    drainEventLoop();
    EXPECT_EQ(picker.body(), QStringLiteral("empty"));
}

TEST(GazeboScreenSharePickerModel, ASwitchWhileListingDropsTheOlderResult)
{
    FakeClock clock;
    FakeCaptureSourceService service;
    service.hold = true;
    GazeboScreenSharePickerModel picker(&service, clock);
    picker.start();
    picker.setKind(QStringLiteral("windows"));
    // The answers below index into the held requests, so the test stops here unless both were
    // made.
    ASSERT_EQ(service.held.size(), 2u);
    // The newer request is answered first and the older one last. A model that kept whatever
    // arrived last would end up showing the screen s1 under the windows kind.
    service.answer(1, {windowSource("w1", "Заметки")});
    drainEventLoop();
    service.answer(0, {screenSource("s1", "Экран 1")});
    drainEventLoop();
    ASSERT_EQ(picker.sources().size(), 1);
    EXPECT_EQ(picker.sources().first().id, QStringLiteral("w1"));
    EXPECT_FALSE(picker.loading());
}

TEST(GazeboScreenSharePickerModel, AServiceThatNeverAnswersFailsAfterTenSeconds)
{
    FakeClock clock;
    FakeCaptureSourceService service;
    service.hold = true;
    GazeboScreenSharePickerModel picker(&service, clock);
    picker.start();
    // 9900 ms is just short of the limit, and the next 100 ms reach exactly 10 seconds, so both
    // sides of the edge are checked.
    clock.advance(9900ms);
    drainEventLoop();
    EXPECT_EQ(picker.body(), QStringLiteral("loading"));
    clock.advance(100ms);
    drainEventLoop();
    EXPECT_EQ(picker.body(), QStringLiteral("failed"));
    // Later requests are answered again, while the one that timed out stays open in the fake until
    // the end of the test.
    service.hold = false;
    service.screens = {screenSource("s1", "Экран 1")};
    picker.retry();
    drainEventLoop();
    EXPECT_EQ(picker.body(), QStringLiteral("sources"));
    service.answer(0, {});
}

TEST(GazeboScreenSharePickerModel, ThumbnailUpdatesReplaceByIdAndKeepThePick)
{
    FakeClock clock;
    FakeCaptureSourceService service;
    service.screens = {screenSource("s1", "Экран 1"), screenSource("s2", "Экран 2")};
    GazeboScreenSharePickerModel picker(&service, clock);
    picker.start();
    drainEventLoop();
    picker.choose(QStringLiteral("s1"));
    // The row's thumbnail is a string. It has to differ once the picture does, or a view bound to
    // it would see no change.
    const QString before = picker.sourceRows().first().toMap().value("thumbnail").toString();

    const CaptureSource updated = screenSource("s1", "Экран 1", Qt::red);
    service.announce(updated);
    EXPECT_EQ(picker.sources().first(), updated);
    EXPECT_EQ(picker.selectedId(), QStringLiteral("s1"));
    EXPECT_NE(picker.sourceRows().first().toMap().value("thumbnail").toString(), before);

    // Unknown ids and another kind are ignored.
    service.announce(screenSource("s9", "Экран 9"));
    // This id is in the list, but as a screen. An update has to match both id and kind, so the
    // name of s2 stays as it was.
    service.announce(windowSource("s2", "Окно"));
    EXPECT_EQ(picker.sources().size(), 2);
    EXPECT_EQ(picker.sources().at(1).name, QStringLiteral("Экран 2"));

    // Closing stops the updates but keeps the list readable, so the old thumbnail can still be
    // compared.
    picker.close();
    service.announce(screenSource("s2", "Экран 2", Qt::green));
    EXPECT_NE(picker.sources().at(1).thumbnail, generatedThumbnail(Qt::green));
}

} // namespace
} // namespace quillora::test
