/*
 * Tests a bounded cache from a picture's key to its pixel size that drops the least recently used
 * entry when full. Sizes enter directly through remember, or through measure, which decodes bytes
 * in the background, stores the size and then runs the completion.
 */
#include "event_loop.h"
#include "features/attachments/data/media_shapes.h"
#include "picture_bytes.h"


#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;


TEST(MediaShapes, RemembersThe256MostRecentlyUsedSizes)
{
    MediaShapes shapes;
    // Fills the cache exactly, leaving key "0" the oldest until it is read below.
    for (int i = 0; i < MediaShapes::kCapacity; ++i)
        shapes.remember(QString::number(i), QSize(i + 1, 1));
    EXPECT_EQ(shapes.of(QStringLiteral("0")), QSize(1, 1)); // read: now the most recent
    shapes.remember(QStringLiteral("new"), QSize(5, 5));
    EXPECT_EQ(shapes.size(), MediaShapes::kCapacity);
    EXPECT_TRUE(shapes.of(QStringLiteral("0")));
    EXPECT_FALSE(shapes.of(QStringLiteral("1"))); // the least recently used went
    shapes.remember(QStringLiteral("2"), QSize(9, 9)); // replaces, no growth
    EXPECT_EQ(shapes.of(QStringLiteral("2")), QSize(9, 9));
    EXPECT_EQ(shapes.size(), MediaShapes::kCapacity);
}

TEST(MediaShapes, MeasuresOffTheUiThreadAndRunsTheCompletionOnlyForAPicture)
{
    MediaShapes shapes;
    int done = 0;
    auto measured = shapes.measure(QStringLiteral("pic"), pngBytes(640, 360), [&] {
        EXPECT_EQ(shapes.of(QStringLiteral("pic")), QSize(640, 360)); // remembered first
        ++done;
    });
    EXPECT_FALSE(measured.isDone());
    ASSERT_TRUE(runUntil([&] { return measured.isDone(); }));
    EXPECT_EQ(done, 1);

    // Undecodable bytes still finish the task, but store nothing and skip the completion. Draining
    // the loop lets a late callback show up before the count is checked.
    auto garbage = shapes.measure(QStringLiteral("junk"), "not a picture", [&] { ++done; });
    ASSERT_TRUE(runUntil([&] { return garbage.isDone(); }));
    drain();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(shapes.of(QStringLiteral("junk")));

    auto cancelled = shapes.measure(QStringLiteral("gone"), pngBytes(10, 20), [&] { ++done; });
    cancelled.cancel();
    EXPECT_TRUE(cancelled.isDone());
    // Cancelling finishes the handle at once while a decode may still be running, so the test
    // waits for that to end before checking that nothing was stored.
    ASSERT_TRUE(runUntil([&] { return shapes.decodingCount() == 0; }));
    drain();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(shapes.of(QStringLiteral("gone")));
}
