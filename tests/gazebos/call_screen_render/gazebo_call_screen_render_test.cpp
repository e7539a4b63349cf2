// The call screen drawn in its phases and forms, both themes, at 1280 x 720 (and 480 x 800
// where the layout changes), over the real call controller and its scripted media room: the
// keyed geometry of the tiles and the call action, the shared screen with its fullscreen page
// and the picture-in-picture content, and 25 people.

#include "../call_screen/call_screen_fixture.h"
#include "call_render_support.h"
#include "core/async/spawn.h"
#include "core/platform/method_channel.h"
#include "fake_page_stack.h"
#include "render_harness.h"
#include "ui/kit/qml_types/app_theme.h"

#include <QAccessible>
#include <QQuickItem>

#include <gtest/gtest.h>

using namespace quillora;
using namespace quillora::test;
using namespace std::chrono_literals;

namespace {

struct ScreenCase {
    const char *name;
    bool embedded;
    QSize size = {1280, 720};
};

// Brings the fixture's call to the state a picture shows.
void reach(CallScreenFixture &f, const QString &state)
{
    // The three states short of a connected call return early. Any other name, including one not
    // listed here, runs on to the connected path below.
    if (state == QLatin1String("idle-selected")) {
        f.selectGazebo(QStringLiteral("g1"));
        return;
    }
    if (state == QLatin1String("joining")) {
        // The ticket has to hang before the join starts, or the join could run on past the joining
        // phase that the assertion below expects.
        f.hang(f.onTicket);
        f.selectGazebo(QStringLiteral("g1"));
        // The join is started and not waited for: it cannot finish while the ticket hangs, so
        // waiting for it here would never return.
        spawn(f.call->joinSelected(), "join");
        f.settle();
        ASSERT_EQ(f.phase(), GazeboCallPhase::joining);
        return;
    }
    if (state == QLatin1String("failed")) {
        // The failure is scripted before the join for the same reason as the hang above. The phase
        // is then waited for, since the join runs on its own.
        f.onTicket.fail(std::runtime_error("the server is away"));
        f.selectGazebo(QStringLiteral("g1"));
        spawn(f.call->joinSelected(), "join");
        // ASSERT macros return from the function they stand in, which must therefore be void. A
        // failure here ends this helper and marks the test failed, while the caller goes on to its
        // render.
        ASSERT_TRUE(f.waitPhase(GazeboCallPhase::failed));
        f.settle();
        return;
    }
    f.joinConnected(QStringLiteral("g1"));
    // Only tiles-25 gets 25 people, every other connected state gets 4. The render test expects
    // the tile of u1 to be announced as speaking, so a change to the people here has to be matched
    // there.
    f.room()->setParticipants(roomPeople(state == QLatin1String("tiles-25") ? 25 : 4, {1}, {2}));
    if (state == QLatin1String("share") || state == QLatin1String("pip"))
        f.room()->setRemoteScreenShare(
            GazeboScreenShare{sharedDesktopTrack(), QStringLiteral("Анна Смирнова"), false});
    // The setters come first and a single emitChanged() announces them together, so the screen
    // never settles on people without their share. The drawing starts only after settle() has let
    // the resulting updates run.
    f.room()->emitChanged();
    f.settle();
    // Reconnecting starts from a call that is already connected and filled, so it has to come
    // after the join and the people.
    if (state == QLatin1String("reconnecting")) {
        f.room()->emitReconnecting();
        f.settle();
        ASSERT_EQ(f.phase(), GazeboCallPhase::reconnecting);
    }
}

// Checks a button both as an item and as assistive technology meets it: shown, enabled or not,
// with the button role and the exact name. A disabled button must still be visible and named, so
// callers use this for both cases.
void expectNamedButton(QQuickItem &root, const char *key, const QString &name, bool enabled)
{
    // The trace adds the key to each failure below, which would otherwise not tell which of the
    // buttons failed.
    SCOPED_TRACE(key);
    QQuickItem *item = findItem(root, key);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->isEnabled(), enabled);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(item);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Button);
    EXPECT_EQ(node->text(QAccessible::Name), name);
}

// The tiles: the size the rules give, 12 apart in a row.
void expectTiles(QQuickItem &root, int count, QSizeF size)
{
    // Only tiles that are found and visible are collected, because a grid of 25 does not show them
    // all at once. Each collected tile must have the given size.
    QList<QRectF> tiles;
    for (int i = 0; i < count; ++i) {
        // The first tile belongs to the user and ends in "me", the rest are numbered from 1: a
        // count of 4 looks for me, u1, u2 and u3.
        const QString key = QStringLiteral("gazebo-participant-tile-") +
                            (i == 0 ? QStringLiteral("me") : QStringLiteral("u%1").arg(i));
        QQuickItem *tile = findIn(root.window()->contentItem(), key);
        if (!tile || !tile->isVisible())
            continue; // scrolled out of the grid
        EXPECT_EQ(tile->size(), size) << key.toStdString();
        tiles.append(sceneRect(tile));
    }
    // At least two tiles must have been found, or one when only one is expected. Without this an
    // empty grid would pass, since the size check in the loop would never have run.
    ASSERT_GE(tiles.size(), std::min(count, 2));
    // Sorted by row and then from left to right, so the first two entries are neighbours whenever
    // the top row holds more than one tile. Key order does not promise that.
    std::sort(tiles.begin(), tiles.end(), [](const QRectF &a, const QRectF &b) {
        return a.top() < b.top() || (a.top() == b.top() && a.left() < b.left());
    });
    // The gap is measured from the right edge of one tile to the left edge of the next: a tile
    // ending at 320 puts its neighbour at 332. Tiles in different rows are not compared.
    if (tiles.size() >= 2 && tiles[0].top() == tiles[1].top())
        EXPECT_DOUBLE_EQ(tiles[1].left() - tiles[0].right(), 12);
}

// Draws each case in each theme. reach() drives the call through the fixture, the document is
// loaded over the fixture's screen model, and the inspect callback checks the live items, while
// the harness also takes the named picture.
TEST(GazeboCallScreenRender, PhasesAndForms)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    // The state selects what reach() sets up, the picture names the screenshot. "connected"
    // appears three times, as plain, embedded and narrow, so the picture name is what has to be
    // unique.
    const struct {
        const char *state;
        bool embedded;
        QSize size;
        const char *picture;
    } cases[] = {
        {"idle-selected", false, {1280, 720}, "gazebo-call-idle-selected"},
        {"joining", false, {1280, 720}, "gazebo-call-joining"},
        {"connected", false, {1280, 720}, "gazebo-call-connected"},
        {"reconnecting", false, {1280, 720}, "gazebo-call-reconnecting"},
        {"failed", false, {1280, 720}, "gazebo-call-failed"},
        {"connected", true, {1280, 720}, "gazebo-call-embedded"},
        {"share", false, {1280, 720}, "gazebo-call-share"},
        {"connected", false, {480, 800}, "gazebo-call-connected-narrow"},
        {"share", false, {480, 800}, "gazebo-call-share-narrow"},
        {"tiles-25", false, {1280, 720}, "gazebo-call-tiles-25"},
    };
    for (const Themed &theme : kThemes) {
        for (const auto &c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.picture), QLatin1String(theme.name)).toStdString());
            // Harness and fixture are new for each pass, so no call, room or engine state carries
            // over from the case before.
            RenderHarness harness;
            // The brightness is set on this harness's engine before the document loads, so the
            // items are created in the right theme.
            AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
            CallScreenFixture f;
            f.open(c.embedded);
            reach(f, QString::fromLatin1(c.state));
            const QString state = QString::fromLatin1(c.state);
            // The document gets the screen model as a plain pointer. The fixture keeps owning it
            // and has to live until the render is done.
            const RenderResult result = harness.render(
                callDocument("GazeboCallScreen.qml"),
                {.size = c.size,
                 .initialProperties = {{"screen", QVariant::fromValue<QObject *>(f.screen.get())}},
                 .screenshotName = callShot(QString::fromLatin1(c.picture), theme),
                 .inspect = [&](QQuickItem &root) {
                     // The call action: 148 x 44 to join, 44 x 44 to hang up.
                     QQuickItem *action = findItem(root, "gazebo-call-action");
                     ASSERT_NE(action, nullptr);
                     QQuickItem *pill = findIn(action, QStringLiteral("gazebo-call-action-size"));
                     ASSERT_NE(pill, nullptr);
                     // Idle and failed both offer to join, so they expect the wide pill. Joining
                     // and reconnecting already have a call to leave and expect the small one,
                     // like the connected states.
                     const bool join = state == QLatin1String("idle-selected") ||
                                       state == QLatin1String("failed");
                     EXPECT_EQ(pill->size(), join ? QSizeF(148, 44) : QSizeF(44, 44));
                     // The form decides which of the two is shown: the navigation bar when the
                     // screen stands alone, the embedded invite when it is embedded.
                     EXPECT_EQ(findItem(root, "gazebo-nav-bar")->isVisible(), !c.embedded);
                     EXPECT_EQ(findItem(root, "gazebo-invite-embedded")->isVisible(), c.embedded);
                     // Covers the states whose call is up. Reconnecting is left out on purpose of
                     // the checks below: its buttons must stay visible but be disabled.
                     const bool connected = state == QLatin1String("connected") ||
                                            state == QLatin1String("share") ||
                                            state == QLatin1String("tiles-25");
                     // Mute is also enabled before joining, unlike the other two. Its expected
                     // name is read from the model, so this checks that the item carries the
                     // model's label and not how that label is worded.
                     expectNamedButton(root, "gazebo-mute", f.screen->microphoneLabel(),
                                       connected || state == QLatin1String("idle-selected"));
                     expectNamedButton(root, "gazebo-audio-devices",
                                       QStringLiteral("Микрофон и устройство вывода"), connected);
                     expectNamedButton(root, "gazebo-screen-share",
                                       QStringLiteral("Демонстрация экрана"), connected);
                     if (state == QLatin1String("reconnecting")) {
                         EXPECT_EQ(findItem(root, "gazebo-call-status")->property("text").toString(),
                                   QStringLiteral("Восстанавливаем соединение…"));
                     }
                     if (state == QLatin1String("share")) {
                         QQuickItem *stage = findItem(root, "gazebo-screen-share-stage");
                         ASSERT_NE(stage, nullptr);
                         EXPECT_TRUE(stage->isVisible());
                         // A stage can be visible with nothing in it, so the video must also
                         // report that a frame has arrived.
                         EXPECT_TRUE(findIn(stage, QStringLiteral("gazebo-screen-share-video"))
                                         ->property("hasFrame").toBool());
                         // Visible but disabled here, where open() was given no page stack and no
                         // fullscreen page. The fullscreen test below supplies both.
                         expectNamedButton(root, "gazebo-screen-share-fill-app",
                                           QStringLiteral("Развернуть в приложении"), false);
                         EXPECT_LE(findItem(root, "gazebo-compact-participants")->height(), 132);
                     } else if (connected) {
                         // Four people: two columns of (width − 12) ÷ 2, at most 320.
                         const int count = state == QLatin1String("tiles-25") ? 25 : 4;
                         const double width = findItem(root, "gazebo-participant-area")->width();
                         const double columns = count == 4 ? 2 : 3;
                         // The width is read from the live area, so one formula serves both window
                         // sizes. With 25 people there are three columns and two gaps: an area of
                         // 900 gives (900 − 24) ÷ 3 = 292. With four, an area of 700 gives 344,
                         // which is cut to 320.
                         const double tile = std::clamp((width - (columns - 1) * 12) / columns, 160.0, 320.0);
                         expectTiles(root, count, QSizeF(tile, 180));
                         QQuickItem *speaking = findItem(root, "gazebo-participant-tile-u1");
                         ASSERT_NE(speaking, nullptr);
                         QAccessibleInterface *node = QAccessible::queryAccessibleInterface(speaking);
                         ASSERT_NE(node, nullptr);
                         // Speaking has to reach the accessible name as well as the picture.
                         EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Анна Смирнова говорит"));
                     }
                 }});
            // This ASSERT stands in the test body, so the first failed render ends the whole test
            // and the remaining cases are not drawn. The trace above names the picture and theme.
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
        }
    }
}

TEST(GazeboCallScreenRender, FullscreenShareAndPictureInPicture)
{
    if (openGl())
        GTEST_SKIP() << "drawn by the software run";
    for (const Themed &theme : kThemes) {
        SCOPED_TRACE(theme.name);
        {
            // The fullscreen page: the video over the whole window, "Вернуться в беседку".
            RenderHarness harness;
            AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
            FakePageStack pages; // outlives the screen
            CallScreenFixture f;
            GazeboCallScreenModel::Options options;
            options.pages = &pages;
            options.fullscreenSource = QUrl(callDocument("GazeboScreenShareFullscreen.qml"));
            f.open(false, options);
            reach(f, QStringLiteral("share"));
            // The model puts its page on the fake stack, where only the depth is checked. The page
            // itself is drawn below by loading its document directly over the same model.
            f.screen->showFullscreen();
            f.settle();
            ASSERT_TRUE(f.screen->fullscreenOpen());
            ASSERT_EQ(pages.depth(), 1);
            const RenderResult result = harness.render(
                callDocument("GazeboScreenShareFullscreen.qml"),
                {.size = QSize(1280, 720),
                 .initialProperties = {{"screen", QVariant::fromValue<QObject *>(f.screen.get())}},
                 .screenshotName = callShot(QStringLiteral("gazebo-call-fullscreen"), theme),
                 .inspect = [&](QQuickItem &root) {
                     QQuickItem *exit = findItem(root, "gazebo-screen-share-exit-fullscreen");
                     ASSERT_NE(exit, nullptr);
                     // The button's top right corner lies 16 in from the top and right edges, at
                     // (1264, 16).
                     EXPECT_EQ(sceneRect(exit).topRight(), QPointF(1280 - 16, 16));
                     expectNamedButton(root, "gazebo-screen-share-exit-fullscreen",
                                       QStringLiteral("Вернуться в беседку"), true);
                     // paintedRect is where the picture lands inside the item, so a match with the
                     // whole window means no bars on any side.
                     const QRectF painted = findItem(root, "gazebo-screen-share-fullscreen-video")
                                                ->property("paintedRect").toRectF();
                     EXPECT_EQ(painted, QRectF(0, 0, 1280, 720)) << "16:9 fills 16:9";
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            // The share ends: the page goes.
            f.room()->setRemoteScreenShare(std::nullopt);
            f.room()->emitChanged();
            f.settle();
            // Nobody closes the page here: the model has to take it off the stack by itself and
            // clear its own flag, so both are checked.
            EXPECT_EQ(pages.depth(), 0);
            EXPECT_FALSE(f.screen->fullscreenOpen());
        }
        {
            // Picture-in-picture: the platform says the call entered its window.
            RenderHarness harness;
            AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
            CallScreenFixture f;
            // The host messenger plays the platform's end of the channel. It answers each call
            // from the app with true, so the controller's requests succeed.
            LoopbackMessenger host;
            LoopbackMessenger::link(f.pipMessenger, host);
            MethodChannel platform(GazeboSystemPipController::kChannel, host);
            platform.setMethodCallHandler([](codec::MethodCall) -> QCoro::Task<codec::MethodResult> {
                co_return codec::MethodResult::success(codec::Value(true));
            });
            // The identity is set before the screen opens, and the "entered" call below repeats
            // its nonce and generation.
            f.identity = GazeboPreparedCallIdentity{QStringLiteral("n1"), 5};
            f.open(false);
            // reach() does the same for "pip" as for "share". What moves the screen into its
            // window is the platform's message that follows.
            reach(f, QStringLiteral("pip"));
            // The three values name the call that entered: g1 is the gazebo reach() joined, n1 and
            // 5 come from the identity above. Change them together.
            test::waitFor(platform.invokeMethod(
                QStringLiteral("entered"),
                codec::Value(codec::Map{{codec::Value("gazeboId"), codec::Value("g1")},
                                        {codec::Value("sessionNonce"), codec::Value("n1")},
                                        {codec::Value("generation"), codec::Value(std::int64_t(5))}})));
            f.settle();
            ASSERT_TRUE(f.screen->inSystemPip());
            const RenderResult result = harness.render(
                callDocument("GazeboCallScreen.qml"),
                {.size = QSize(1280, 720),
                 .initialProperties = {{"screen", QVariant::fromValue<QObject *>(f.screen.get())}},
                 .screenshotName = callShot(QStringLiteral("gazebo-call-pip"), theme),
                 .inspect = [&](QQuickItem &root) {
                     QQuickItem *content = findItem(root, "gazebo-system-pip-content");
                     ASSERT_NE(content, nullptr);
                     EXPECT_TRUE(content->isVisible());
                     QQuickItem *stage = findItem(root, "gazebo-screen-share-stage");
                     ASSERT_NE(stage, nullptr);
                     // The parent is compared directly, so the stage must be an immediate child of
                     // the content and not merely drawn over it.
                     EXPECT_EQ(stage->parentItem(), content) << "the one stage moved";
                     EXPECT_FALSE(findItem(root, "gazebo-bottom-toolbar")->isVisible());
                 }});
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
            // Square corners: the share's top bar reaches the window's corner.
            EXPECT_EQ(result.pixel(2, 2), 0x1B2433u);
        }
    }
}

} // namespace
