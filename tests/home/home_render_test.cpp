// The home screen drawn over the real root on the loopback server, in both themes: the wide
// layout at 1280 x 720 (chats with a chat open, nothing open, a contact being opened, threads,
// calls) and at 800 x 720, the compact layout at 480 x 800 (the list with the bottom bar, a
// conversation page, an information page over it, the threads tab), and the rail with its
// badges. Sizes are checked on the items; the pictures go to build/screenshots/.

#include "home_fixture.h"

#include "app/app_scope.h"
#include "features/chats/presentation/chat_list_model.h"
#include "kit_render_support.h"
#include "render_harness.h"
#include "ui/kit/qml_types/app_theme.h"
#include "ui/kit/swipe_back_state.h"

#include <QAccessible>
#include <QQuickItem>

namespace quillora::test {
namespace {

const QString kHomeScreen = QStringLiteral("qrc:/Quillora/features/home/presentation/HomeScreen.qml");
// Rendered alone and fed plain property values, so its test needs no sign-in, home or chat rows.
const QString kRail = QStringLiteral("qrc:/Quillora/features/home/presentation/AppRail.qml");

// Gives the scene size of a named item. A missing item records a failure and yields an invalid
// QSizeF of -1 by -1, so the caller's comparison fails as well instead of dereferencing null.
QSizeF sizeOf(QQuickItem &root, const char *name)
{
    QQuickItem *item = findItem(root, name);
    EXPECT_NE(item, nullptr) << name;
    return item ? sceneRect(item).size() : QSizeF();
}

// Waits until the compact page has slid in and stands still.
void waitForPage(QQuickItem &root, const char *key)
{
    // The ASSERTs here return from this helper only; the calling lambda or test goes on after a
    // failure.
    QQuickItem *page = findItem(root, key);
    ASSERT_NE(page, nullptr) << key;
    auto *state = qvariant_cast<SwipeBackState *>(page->property("state"));
    ASSERT_NE(state, nullptr);
    // Both conditions must hold at once: the entrance has run to 1 and the page has no horizontal
    // offset left. Either alone could let a page be measured or drawn off its place.
    ASSERT_TRUE(runUntil([&] { return state->enter() == 1 && state->pageX() == 0; }, 5'000));
}

// Renders the home over the fixture's root. The engine's App scope holds plain pointers to the
// root and to the rows, while ownership stays with the fixture and with this struct, so set-up and
// teardown must follow the order below.
struct HomeRender : HomeFixture {
    RenderHarness harness;
    std::unique_ptr<ChatListModel> rows;

    HomeRender()
    {
        // The page's information panes come from the App singleton over this root, which needs
        // the window's overlays and page stack.
        h.dropApp();
        // Both must be set before makeApp(), because the root built there is the one that has to
        // receive them.
        h.overlays = &overlays;
        h.pages = &pages;
        h.makeApp();
        // Two messages are seeded because waitForMessages() waits for at least two. The second
        // carries markup characters.
        h.messagesState.addText(g1(), QStringLiteral("u2"), QStringLiteral("Созвон в 12:30"));
        h.messagesState.addText(g1(), h.ann, QStringLiteral("Буду, <b>спасибо</b>"));
    }
    ~HomeRender() override
    {
        // Detached first, so that the QML side no longer points at the rows and the root while
        // they are destroyed below.
        AppScope::forEngine(harness.engine())->setRoot(nullptr, nullptr);
        rows.reset();
        // The root goes before the overlays and the page stack it was given.
        home.reset();
        // Work queued while the home was going gets its turn here, with the root still present.
        drainEventLoop();
        h.dropApp();
    }

    // Must run before shoot(), which hands the home and the rows to the screen as raw pointers.
    // The rail test skips it, so the destructor also has to cope with a null home and null rows.
    void start()
    {
        signInLive();
        makeHome();
        rows = std::make_unique<ChatListModel>(chats(), h.clock);
        // Comes last because it needs both the root and the finished rows.
        AppScope::forEngine(harness.engine())->setRoot(h.app.get(), rows.get());
    }
    void waitForMessages(const QString &chatId)
    {
        // The timeline is looked up again on each poll: openTimeline() only finds an existing one
        // and gives null until the chat's timeline has been made.
        ASSERT_TRUE(runUntil([&] {
            TimelineStore *timeline = home->openTimeline(chatId);
            return timeline && timeline->messages().size() >= 2;
        }));
    }
    // Draws the home in both themes as "<name>-light.png" and "<name>-dark.png".
    void shoot(const QString &name, QSize size, const std::function<void(QQuickItem &)> &prepare,
               const std::function<void(QQuickItem &)> &inspect = {})
    {
        // Both callbacks are passed to the render of each theme, so they run against a fresh
        // result and must not depend on running once. Tests wait in `prepare` and check in
        // `inspect`.
        for (const Themed &theme : kThemes) {
            SCOPED_TRACE(theme.name);
            AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
            const RenderResult result = harness.render(
                kHomeScreen,
                {.size = size,
                 .initialProperties = {{QStringLiteral("home"), QVariant::fromValue<QObject *>(home.get())},
                                       {QStringLiteral("chatRows"),
                                        QVariant::fromValue<QObject *>(rows.get())}},
                 .screenshotName = QStringLiteral("%1-%2.png").arg(name, QLatin1String(theme.name)),
                 .prepare = prepare,
                 .inspect = inspect});
            // A failed render ends shoot() and skips the remaining theme, but the test body
            // continues with its next picture.
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
        }
    }
};

TEST_F(HomeRender, WideChatsWithAChatOpen)
{
    start();
    home->selectChat(g1());
    shoot(QStringLiteral("home-wide-chats"), QSize(1280, 720),
          [&](QQuickItem &) { waitForMessages(g1()); },
          [&](QQuickItem &root) {
              EXPECT_EQ(sizeOf(root, "app-rail").width(), 58);
              EXPECT_EQ(sizeOf(root, "resizable-sidebar").width(), 320);
              EXPECT_EQ(sizeOf(root, "sidebar-resize-handle").width(), 8);
              EXPECT_EQ(sizeOf(root, "rail-button-Чаты"), QSizeF(40, 40));
              // The pane takes what the rail and the sidebar leave: 1280 - 58 - 320 = 902.
              EXPECT_EQ(sizeOf(root, "home-detail-pane").width(), 1280 - 58 - 320);
              EXPECT_NE(findItem(root, "open-chat-g1"), nullptr);
              EXPECT_EQ(findItem(root, "app-bottom-bar"), nullptr);
              // An owner is offered bots.
              EXPECT_NE(findItem(root, "rail-button-Боты"), nullptr);
              QQuickItem *handle = findItem(root, "sidebar-resize-handle");
              ASSERT_NE(handle, nullptr);
              QAccessibleInterface *face = QAccessible::queryAccessibleInterface(handle);
              ASSERT_NE(face, nullptr);
              EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Ширина боковой панели"));
          });
}

// One home is led through the states in turn, so each picture starts from the section and
// selection left by the step before it.
TEST_F(HomeRender, WideStatesOfTheDetailPane)
{
    start();
    shoot(QStringLiteral("home-wide-empty"), QSize(1280, 720), {}, [](QQuickItem &root) {
        EXPECT_NE(findItem(root, "empty-pane"), nullptr);
    });

    home->selectSection(RailItem::threads);
    shoot(QStringLiteral("home-wide-threads"), QSize(1280, 720), {}, [](QQuickItem &root) {
        EXPECT_NE(findItem(root, "empty-pane"), nullptr);
    });

    home->selectSection(RailItem::calls);
    shoot(QStringLiteral("home-wide-calls"), QSize(1280, 720), {}, [](QQuickItem &root) {
        EXPECT_NE(findItem(root, "empty-gazebo-pane"), nullptr);
        QQuickItem *gazebos = findItem(root, "gazebos-screen");
        ASSERT_NE(gazebos, nullptr);
        // Beside the call pane, over the root's gazebos, with the owner's create button.
        EXPECT_NE(gazebos->property("model").value<QObject *>(), nullptr);
        EXPECT_NE(findItem(root, "create-gazebo"), nullptr);
    });

    home->selectSection(RailItem::chats);
    home->selectChat(g1());
    // Wider than an 800 px window can grant: 800 - 58 - 440 would leave the detail pane 302. The
    // sidebar is expected at 422 instead, which leaves the pane 320.
    home->setSidebarWidth(440);
    shoot(QStringLiteral("home-wide-800"), QSize(800, 720),
          [&](QQuickItem &) { waitForMessages(g1()); },
          [](QQuickItem &root) {
              EXPECT_EQ(sizeOf(root, "resizable-sidebar").width(), 422);
              EXPECT_EQ(sizeOf(root, "home-detail-pane").width(), 800 - 58 - 422);
          });
}

TEST_F(HomeRender, WideWhileADirectChatIsBeingOpened)
{
    start();
    // Held before the request starts, so the opening state lasts through the renders of both
    // themes.
    h.server.hold(QStringLiteral("/v1/chats/direct"));
    WorkspaceUser vera;
    vera.id = QStringLiteral("u3");
    vera.displayName = QStringLiteral("Вера");
    spawn(home->openContact(vera), "open contact");
    // The spawned task is not awaited, so the picture must wait until the home reports the contact
    // being opened.
    ASSERT_TRUE(runUntil([&] { return home->openingContact().has_value(); }));
    shoot(QStringLiteral("home-wide-opening"), QSize(1280, 720), {}, [](QQuickItem &root) {
        EXPECT_NE(findItem(root, "opening-direct-pane"), nullptr);
    });
    // The held answer is let out and the opening task gets its turn before the fixture tears the
    // home down.
    h.server.release();
    drainEventLoop();
}

TEST_F(HomeRender, CompactListConversationAndInformationPages)
{
    start();
    shoot(QStringLiteral("home-compact-list"), QSize(480, 800), {}, [](QQuickItem &root) {
        EXPECT_EQ(sizeOf(root, "bottom-bar-surface").height(), 60);
        EXPECT_EQ(findItem(root, "app-rail"), nullptr);
        EXPECT_NE(findItem(root, "bottom-bar-content-fade"), nullptr);
    });

    home->selectSection(RailItem::threads);
    shoot(QStringLiteral("bottom-bar-threads"), QSize(480, 800), {}, [](QQuickItem &root) {
        QQuickItem *pill = findItem(root, "bottom-bar-selection-pill");
        QQuickItem *bar = findItem(root, "bottom-bar-surface");
        ASSERT_TRUE(pill && bar);
        const QRectF pillRect = sceneRect(pill);
        const QRectF barRect = sceneRect(bar);
        // The bar is split into four equal slots and threads is the second. On a bar 400 wide the
        // pill would be 100 wide and start 100 from the bar's left edge; the bar's own left is
        // subtracted because both rectangles are in scene coordinates.
        EXPECT_DOUBLE_EQ(pillRect.width(), barRect.width() / 4);
        EXPECT_DOUBLE_EQ(pillRect.left() - barRect.left(), barRect.width() / 4);
    });
    // Back to the chats section, so that the conversation below opens over the chat list.
    home->selectSection(RailItem::chats);

    home->selectChat(g1());
    shoot(QStringLiteral("home-compact-conversation"), QSize(480, 800),
          [&](QQuickItem &root) {
              // Messages first, then the slide, so the picture shows a filled conversation
              // standing still.
              waitForMessages(g1());
              waitForPage(root, "compact-g1");
          },
          [](QQuickItem &root) {
              EXPECT_EQ(findItem(root, "app-bottom-bar"), nullptr);
              // The list stays in the scene beneath the conversation page, although the bottom bar
              // is gone.
              EXPECT_NE(findItem(root, "open-chat-g1"), nullptr);
          });

    // Opened while g1 is still selected. The page on top is again found as "compact-g1", so the
    // same wait serves it.
    home->openChatInfo(row(g1()));
    shoot(QStringLiteral("home-compact-info"), QSize(480, 800),
          [&](QQuickItem &root) { waitForPage(root, "compact-g1"); },
          [](QQuickItem &root) {
              // The real information pane model stands behind the group's information screen.
              QQuickItem *info = findItem(root, "info-g1");
              ASSERT_NE(info, nullptr);
              auto *model = qvariant_cast<QObject *>(info->property("model"));
              ASSERT_NE(model, nullptr);
              // Compared by the meta-object's name, which includes the namespace, so moving or
              // renaming the class breaks this check.
              EXPECT_STREQ(model->metaObject()->className(), "quillora::GroupInfoPaneViewModel");
              EXPECT_NE(findItem(root, "group-info"), nullptr);
              // The conversation beneath, a second pane over the same chat.
              EXPECT_NE(findItem(root, "background-g1"), nullptr);
          });
}

TEST_F(HomeRender, TheRailWithBotsAndBadges)
{
    for (const Themed &theme : kThemes) {
        SCOPED_TRACE(theme.name);
        AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
        // Taken for the same brightness the engine was just set to, so the expected colours follow
        // the theme being drawn.
        const auto &palette = AppColorPalette::of(theme.brightness);
        const RenderResult result = harness.render(
            kRail,
            {.size = QSize(58, 420),
             .initialProperties = {{QStringLiteral("section"), QStringLiteral("threads")},
                                   {QStringLiteral("showBots"), true},
                                   {QStringLiteral("chatsUnread"), 120},
                                   {QStringLiteral("chatsMentions"), 1},
                                   {QStringLiteral("threadsUnread"), 5}},
             .screenshotName = QStringLiteral("rail-badges-%1.png").arg(QLatin1String(theme.name)),
             .inspect = [&](QQuickItem &root) {
                 EXPECT_EQ(sceneRect(&root).width(), 58);
                 QQuickItem *chats = findItem(root, "rail-button-Чаты");
                 QQuickItem *threads = findItem(root, "rail-button-Ветки");
                 ASSERT_TRUE(chats && threads);
                 EXPECT_NE(findItem(root, "rail-button-Боты"), nullptr);
                 // The accessible name carries the full unread count, 120, with no cap.
                 EXPECT_EQ(QAccessible::queryAccessibleInterface(chats)->text(QAccessible::Name),
                           QStringLiteral("Чаты — непрочитанных: 120"));
                 // Searched inside each button, because both badges share one object name and a
                 // search from the root could not tell them apart.
                 QQuickItem *chatsBadge = findIn(chats, QStringLiteral("rail-button-badge"));
                 QQuickItem *threadsBadge = findIn(threads, QStringLiteral("rail-button-badge"));
                 ASSERT_TRUE(chatsBadge && threadsBadge);
                 // Chats has one mention among its unread messages and gets the danger colour;
                 // threads has 5 unread and no mentions given, so it gets the accent.
                 EXPECT_EQ(chatsBadge->property("color").value<QColor>(), palette.danger);
                 EXPECT_EQ(threadsBadge->property("color").value<QColor>(), palette.accent);
             }});
        ASSERT_TRUE(result.ok()) << result.report().toStdString();
        // Samples a point 2 px from the left edge for the rail's background. The mask drops the
        // alpha byte of the QRgb, so 0xFF102030 would be compared as 0x102030.
        EXPECT_EQ(result.pixel(2, 200), palette.insetSurface.rgb() & 0xFFFFFF);
    }
}

} // namespace
} // namespace quillora::test
