// The conversation's navigation drawn over the real root on the loopback server, in both
// themes: the jump button with a highlighted bubble, the in-chat search (hits and failure), the
// pinned bar, the message-context screen (wide, compact, unavailable), a thread's follow button,
// bell menu and thread menu, and the two thread title sheets. The pictures go to
// build/screenshots/.

#include "conversation_render_fixture.h"

#include "features/conversation/presentation/navigation/message_context_model.h"
#include "features/conversation/presentation/qml_types/timeline_viewport_adapter.h"
#include "features/conversation/presentation/threads/thread_title.h"
#include "features/messages/data/message_context_store.h"
#include "features/messages/data/message_search_store.h"
#include "features/messages/data/timeline_store.h"

#include <QAccessible>
#include <QQuickWindow>

namespace quillora::test {
namespace {

// Draws the navigation parts of a conversation from seeded data and checks sizes, labels and
// states on the drawn items. The constructor fills the group before a test signs in. Most tests
// then open a chat or thread and call shoot with two lambdas: the first drives the view model
// until the wanted state has settled, the second reads the items in that state. The context screen
// and the title sheets go to the harness directly, once per theme. Tests that scroll must show the
// window first, and waits come before settle() and redraw().
struct NavigationRender : ConversationRenderFixture {
    NavigationRender()
    {
        // A fixed present keeps the times in the pictures equal from run to run. The group's
        // messages run from 08:01 to 10:00 on this day, and the thread replies at 10:10 and 10:12
        // come after them.
        h.clock.setNow(utc("2026-03-10T12:00:00Z"));
        h.messagesState.displayNames.insert(QStringLiteral("u2"), QStringLiteral("Борис"));
        h.messagesState.displayNames.insert(QStringLiteral("u3"), QStringLiteral("Вера"));
        h.messagesState.displayNames.insert(h.ann, QStringLiteral("Анна"));
        // 120 lines in "Релиз", every tenth about the release, three pinned.
        for (int i = 1; i <= 120; ++i) {
            // Senders repeat in threes: message 1 is from u2, message 2 from u3, message 3 from
            // Анна. 95 leaves 2 when divided by 3, so message 95 is Вера's.
            const QString sender = i % 3 == 0 ? h.ann : i % 3 == 1 ? QStringLiteral("u2")
                                                                  : QStringLiteral("u3");
            // Messages 10, 20 and so on up to 120 carry the word, which gives the 12 hits the
            // search test counts.
            const QString body = i % 10 == 0 ? QStringLiteral("Релиз %1: сборка готова").arg(i)
                                             : QStringLiteral("Сообщение номер %1").arg(i);
            FakeMessage &m = h.messagesState.addText(g3(), sender, body);
            m.createdAt = utc("2026-03-10T08:00:00Z") + std::chrono::minutes(i);
            ids.append(m.id);
        }
        FakeChat &chat = *h.messagesState.chat(g3());
        // Positions in ids start at zero, so the pinned messages are numbers 116, 91 and 61.
        for (int at : {115, 90, 60})
            chat.pins.append({ids.at(at), h.ann, h.clock.now()});
    }
    // Message ids in the order they were added: ids.at(n) is message n + 1.
    QStringList ids;

    static ConversationViewModel &vmOf(QQuickItem &root)
    {
        ConversationViewModel *vm = conversationOf(root);
        EXPECT_NE(vm, nullptr);
        return *vm;
    }
    // Drains the event loop without waiting for a condition. Whatever depends on an answer, a
    // frame or an animation needs a runUntil before it.
    static void settle() { drainEventLoop(); }
    // The list lays out only in a shown window: jumps and the viewport need frames.
    static void showNow(QQuickItem &root)
    {
        root.window()->show();
        // A failed ASSERT leaves only the function it stands in. Here that is showNow, and in the
        // lambdas below it is the lambda, so the code after the call still runs.
        ASSERT_TRUE(runUntil([&] { return root.window()->isExposed(); }));
        drainEventLoop();
    }
    // The picture's frame comes after the last change.
    static void redraw(QQuickItem &root) { root.window()->update(); }
    // Searches the whole window instead of the root's own tree, because the entries of open menus
    // are looked up there. Gives null when the root has no window or the item does not exist.
    QQuickItem *inWindow(QQuickItem &root, const char *name)
    {
        return root.window() ? findIn(root.window()->contentItem(), QString::fromLatin1(name))
                             : nullptr;
    }
    // The name a screen reader would get. A missing item gives an empty string, so a comparison
    // with the expected label fails without a crash.
    static QString accessibleName(QQuickItem *item)
    {
        QAccessibleInterface *face = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        return face ? face->text(QAccessible::Name) : QString();
    }
};

TEST_F(NavigationRender, TheJumpButtonAndAHighlightedBubble)
{
    signInLive();
    makeHome();
    home->selectChat(g3());
    shoot(QStringLiteral("conversation-jump"), QSize(1280, 720), g3(), false,
          [&](QQuickItem &root) {
              waitFor(root, QStringLiteral("list"));
              showNow(root);
              ConversationViewModel &vm = vmOf(root);
              // Nothing can be scrolled until the list has attached its viewport, and that takes a
              // shown window.
              ASSERT_TRUE(runUntil([&] { return vm.jumps()->viewport() != nullptr; }));
              // A message some screens up: stepped to, centred and lit.
              vm.openMessage(ids.at(94)); // Вера's "Сообщение номер 95"
              // Both conditions are needed. The scroll flag is also false when no scroll has
              // begun, and the highlight alone does not tell that the list has come to rest.
              ASSERT_TRUE(runUntil([&] {
                  return !vm.jumps()->programmaticScroll()
                         && vm.jumps()->highlightedId() == ids.at(94);
              }, 20'000));
              ASSERT_TRUE(runUntil([&] { return vm.showJump(); }));
              // The button has faded in (140 ms).
              QQuickItem *jump = findItem(root, "conversation-jump-to-newest");
              ASSERT_NE(jump, nullptr);
              ASSERT_TRUE(runUntil([&] { return jump->opacity() == 1; }));
              settle();
              redraw(root);
          },
          [&](QQuickItem &root) {
              QQuickItem *jump = findItem(root, "conversation-jump-to-newest");
              ASSERT_NE(jump, nullptr);
              EXPECT_TRUE(jump->isVisible());
              EXPECT_EQ(jump->width(), 38);
              EXPECT_EQ(accessibleName(jump), QStringLiteral("К последним сообщениям"));
              // A QRectF's right() is x plus width. In a root 1280 px wide, the 38 px button spans
              // 1222 to 1260, which leaves the 20 px margin.
              const QRectF box = sceneRect(jump);
              EXPECT_EQ(root.width() - box.right(), 20);
          });
}

// Takes the real list from the newest edge to the oldest and back, then resizes the composer. The
// order matters: the composer checks only mean something once the list is at offset 0 again.
TEST_F(NavigationRender, TheViewportAdapterCountsFromTheNewestEdge)
{
    signInLive();
    makeHome();
    home->selectChat(g3());
    shoot(QStringLiteral("conversation-viewport"), QSize(1280, 720), g3(), false,
          [&](QQuickItem &root) {
              waitFor(root, QStringLiteral("list"));
              showNow(root);
              ConversationViewModel &vm = vmOf(root);
              ASSERT_TRUE(runUntil([&] { return vm.jumps()->viewport() != nullptr; }));
              TimelineViewport &viewport = *vm.jumps()->viewport();
              ASSERT_TRUE(viewport.hasPosition());
              EXPECT_NEAR(viewport.offset(), 0, 0.5);
              EXPECT_TRUE(viewport.isRowBuilt(0));
              EXPECT_EQ(viewport.newestBuiltRow(), std::optional<int>(0));
              // There must be more than a further screen to scroll, since the checks at the far
              // end expect row 0 to be no longer built.
              EXPECT_GT(viewport.maxExtent(), viewport.viewportHeight());
              // The list estimates the height of rows it has not built: a few jumps to the
              // maximum settle at the real top.
              // Older pages come in near the top, so the top row is read again after each jump.
              const auto top = [&] { return vm.rows()->count() - 1; };
              // The limit of 32 turns a list that never reaches its top into a failed check below
              // instead of an endless loop.
              for (int i = 0; i < 32 && !viewport.isRowBuilt(top()); ++i) {
                  viewport.jumpTo(viewport.maxExtent());
                  // The jump changes the position; the rows around it are laid out with the frame,
                  // so what is built is read again only after it.
                  QCoro::waitFor(viewport.nextFrame());
                  settle();
              }
              // At the oldest edge the top of the history is built and the newest row is not
              // (the extent itself is the list's estimate, refined as rows are measured).
              EXPECT_TRUE(viewport.isRowBuilt(top()));
              EXPECT_FALSE(viewport.isRowBuilt(0));
              EXPECT_GT(viewport.offset(), viewport.viewportHeight());
              // One End from the top of the history lands on the newest edge itself, though
              // the animation set out for an estimate of it.
              vm.goToNewest();
              // An EXPECT, not an ASSERT: if the wait runs out, the two checks after it still run
              // and report the offset where the list stopped.
              EXPECT_TRUE(runUntil([&] {
                  return viewport.isRowBuilt(0) && std::abs(viewport.offset()) <= 0.5;
              }, 5'000));
              EXPECT_NEAR(viewport.offset(), 0, 0.5);
              EXPECT_TRUE(viewport.isRowBuilt(0));
              // A taller composer block (a reply strip, three lines typed) keeps the list at
              // its newest edge: the newest message stays right above the composer.
              const double composer = vm.composerHeight();
              // Grown by 40 px and then set back, because shrinking has to hold the newest edge as
              // well as growing.
              vm.composerResized(composer + 40);
              QCoro::waitFor(viewport.nextFrame());
              settle();
              EXPECT_NEAR(viewport.offset(), 0, 0.5);
              vm.composerResized(composer);
              QCoro::waitFor(viewport.nextFrame());
              settle();
              EXPECT_NEAR(viewport.offset(), 0, 0.5);
              redraw(root);
          });
}

TEST_F(NavigationRender, TheSearchBarWithHitsAndItsFailure)
{
    signInLive();
    makeHome();
    home->selectChat(g3());
    shoot(QStringLiteral("chat-search"), QSize(1280, 720), g3(), false,
          [&](QQuickItem &root) {
              waitFor(root, QStringLiteral("list"));
              showNow(root);
              ConversationViewModel &vm = vmOf(root);
              vm.toggleSearch();
              settle();
              vm.search()->ask(QStringLiteral("релиз"));
              // The query is sent only after a pause in typing. Moving the test clock by that
              // pause avoids waiting for it in real time.
              h.clock.advance(kMessageSearchPause);
              // The query is in lower case and the bodies begin with a capital, so case does not
              // count. There is no "+" after 12 because no further page of hits is left.
              ASSERT_TRUE(runUntil([&] { return vm.search()->counter() == QStringLiteral("12"); }));
              vm.search()->step(1);
              ASSERT_TRUE(runUntil([&] { return vm.jumps()->highlightedId().has_value(); }));
              // The step scrolls to its hit, so the picture has to wait for the scroll to end as
              // well as for the highlight.
              ASSERT_TRUE(runUntil([&] { return !vm.jumps()->programmaticScroll(); }, 20'000));
              settle();
              redraw(root);
          },
          [&](QQuickItem &root) {
              QQuickItem *counter = findItem(root, "chat-search-counter");
              ASSERT_NE(counter, nullptr);
              EXPECT_EQ(counter->property("text").toString(), QStringLiteral("1/12"));
              QQuickItem *newer = findItem(root, "chat-search-newer");
              ASSERT_NE(newer, nullptr);
              // Hits are counted from the newest, so at 1 of 12 there is nothing newer to step to.
              EXPECT_FALSE(newer->isEnabled());
              EXPECT_EQ(accessibleName(newer), QStringLiteral("Позже"));
              EXPECT_EQ(accessibleName(findItem(root, "chat-search-older")), QStringLiteral("Раньше"));
              EXPECT_EQ(accessibleName(findItem(root, "conversation-search-close")),
                        QStringLiteral("Закрыть поиск"));
          });
    // Set only after the first shoot, so the searches behind the pictures with hits are answered
    // normally.
    h.server.failNext(QStringLiteral("/v1/chats/g3/messages/search"), 500, std::nullopt, 10);
    shoot(QStringLiteral("chat-search-error"), QSize(1280, 720), g3(), false,
          [&](QQuickItem &root) {
              waitFor(root, QStringLiteral("list"));
              // showNow is left out here: no message is scrolled to, and the failure is awaited on
              // the search model itself.
              ConversationViewModel &vm = vmOf(root);
              vm.toggleSearch();
              vm.search()->ask(QStringLiteral("релиз"));
              h.clock.advance(kMessageSearchPause);
              ASSERT_TRUE(runUntil([&] { return !vm.search()->errorText().isEmpty(); }));
              settle();
          },
          [&](QQuickItem &root) {
              EXPECT_EQ(accessibleName(findItem(root, "chat-search-retry")), QStringLiteral("Ещё раз"));
          });
}

TEST_F(NavigationRender, ThePinnedBarOnTheSecondOfThreePins)
{
    signInLive();
    makeHome();
    home->selectChat(g3());
    shoot(QStringLiteral("pinned-bar"), QSize(1280, 720), g3(), false,
          [&](QQuickItem &root) {
              waitFor(root, QStringLiteral("list"));
              showNow(root);
              ConversationViewModel &vm = vmOf(root);
              // The pins have to be there before the step, or there would be no second one to move
              // to.
              ASSERT_TRUE(runUntil([&] { return vm.pinnedBar()->count() == 3; }));
              // The bar begins on the first pin, so a single step brings it to "2 из 3", the
              // position checked in its name below.
              vm.pinnedBar()->step();
              ASSERT_TRUE(runUntil([&] { return !vm.jumps()->programmaticScroll(); }, 20'000));
              // Lets the time a jumped-to bubble stays lit run out on the test clock, so the
              // highlight does not show in the picture of the bar.
              h.clock.advance(kJumpHighlight);
              settle();
              redraw(root);
          },
          [&](QQuickItem &root) {
              QQuickItem *bar = findItem(root, "pinned-bar");
              ASSERT_NE(bar, nullptr);
              EXPECT_EQ(bar->height(), 48);
              // Only the start is compared, which leaves room for text after the position.
              EXPECT_TRUE(accessibleName(bar).startsWith(QStringLiteral("Закреплённое 2 из 3")));
              QQuickItem *unpin = findItem(root, "pinned-bar-unpin");
              ASSERT_NE(unpin, nullptr);
              EXPECT_TRUE(unpin->isVisible());
              EXPECT_EQ(accessibleName(unpin), QStringLiteral("Открепить"));
          });
}

TEST_F(NavigationRender, TheMessageContextScreen)
{
    signInLive();
    makeHome();
    auto contextOf = [&](const QString &messageId) {
        // Store and model are built by hand, with no open conversation behind them. The session
        // token is passed as a function, so it is read when the store asks for it and not fixed at
        // this point.
        auto *store = new MessageContextStore(
            h.app->messages(), g3(), [this] { return h.app->sessionToken(); }, messageId);
        return new MessageContextModel(h.clock, store, h.ann, &h.app->directory(), true);
    };
    const QString screen =
        QStringLiteral("qrc:/Quillora/features/conversation/presentation/MessageContextScreen.qml");
    struct Case {
        const char *name;
        QString messageId;
        QSize size;
        const char *phase;
    };
    // ids.at(60) is message 61, which has history on both sides, and it is drawn both wide and 480
    // px narrow. No message has the id "gone", so that case must end in the unavailable phase.
    const Case cases[] = {
        {"message-context", ids.at(60), QSize(1280, 720), "ready"},
        {"message-context-compact", ids.at(60), QSize(480, 800), "ready"},
        {"message-context-unavailable", QStringLiteral("gone"), QSize(1280, 720), "unavailable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const Themed &theme : kThemes) {
            AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
            // Each theme gets a new model, so each picture goes through its own load from the
            // start.
            MessageContextModel *model = contextOf(c.messageId);
            const RenderResult result = harness.render(
                screen,
                {.size = c.size,
                 .initialProperties = {{QStringLiteral("model"),
                                        QVariant::fromValue<QObject *>(model)}},
                 .screenshotName = QStringLiteral("%1-%2.png").arg(QLatin1String(c.name),
                                                                   QLatin1String(theme.name)),
                 .prepare =
                     [&](QQuickItem &) {
                         // Waits for the phase this case expects. A screen that ends in another
                         // one fails here instead of passing with the wrong picture.
                         ASSERT_TRUE(runUntil([&] {
                             return model->phase() == QLatin1String(c.phase);
                         }));
                         settle();
                     },
                 .inspect =
                     [&](QQuickItem &root) {
                         // Checked for the unavailable screen too, where going back must be
                         // offered just the same.
                         EXPECT_EQ(accessibleName(findItem(root, "message-context-back")),
                                   QStringLiteral("Назад к переписке"));
                         // Each message shown is a row a screen reader reads.
                         QQuickItem *list = findItem(root, "message-context-list");
                         ASSERT_NE(list, nullptr);
                         int spoken = 0;
                         // The rows are children of the list's content item, which can hold other
                         // items too, hence the filter on visibility and role below. Without a
                         // content item the count stays 0 and the ready cases fail.
                         const auto *content = qvariant_cast<QQuickItem *>(list->property("contentItem"));
                         for (QQuickItem *row : content ? content->childItems() : QList<QQuickItem *>{}) {
                             QAccessibleInterface *face = QAccessible::queryAccessibleInterface(row);
                             if (row->isVisible() && face && face->role() == QAccessible::ListItem
                                 && !face->text(QAccessible::Name).isEmpty())
                                 ++spoken;
                         }
                         // Works in both directions: a ready screen needs at least one spoken row,
                         // and the unavailable one must have none.
                         EXPECT_EQ(spoken > 0, c.phase == QLatin1String("ready"));
                     }});
            EXPECT_TRUE(result.ok()) << result.report().toStdString();
            // Deleted only after render() has returned, because the screen is given the model as a
            // plain object pointer.
            delete model;
        }
    }
}

TEST_F(NavigationRender, AThreadsFollowButtonBellMenuAndThreadMenu)
{
    // One thread Анна follows at the level "mentions", one she does not follow.
    FakeChatRecord &plan = h.chatsState.addThread(g3(), QStringLiteral("t-plan"), ids.at(110), h.ann,
                                                  QStringLiteral("План на квартал"));
    // This entry is what makes Анна a follower at that level; t-design gets none for her. It is
    // added before the next addThread, so the reference is not kept across another insertion.
    plan.notify.insert(h.ann, QStringLiteral("mentions"));
    h.chatsState.addThread(g3(), QStringLiteral("t-design"), ids.at(100), QStringLiteral("u2"),
                           QStringLiteral("Разбор макетов"));
    for (const char *thread : {"t-plan", "t-design"}) {
        const QString id = QString::fromLatin1(thread);
        // A thread is seeded twice under one id: the record in chatsState above, and here its
        // members and messages.
        h.messagesState.addChat(id, {h.ann, QStringLiteral("u2"), QStringLiteral("u3")});
        h.messagesState.addText(id, QStringLiteral("u2"), QStringLiteral("Предлагаю начать с целей."))
            .createdAt = utc("2026-03-10T10:10:00Z");
        h.messagesState.addText(id, QStringLiteral("u3"), QStringLiteral("Согласна, распишу по неделям."))
            .createdAt = utc("2026-03-10T10:12:00Z");
    }
    signInLive();
    makeHome();
    // The wait on the root card comes last: the list being there does not yet mean that the
    // thread's first message is drawn.
    const auto threadShown = [&](QQuickItem &root) {
        waitFor(root, QStringLiteral("list"));
        showNow(root);
        ASSERT_TRUE(runUntil([&] { return findItem(root, "thread-root-card") != nullptr; }));
    };

    test::waitFor(home->openThread(QStringLiteral("t-design")));
    shoot(QStringLiteral("thread-follow"), QSize(1280, 720), QStringLiteral("t-design"), false,
          [&](QQuickItem &root) {
              threadShown(root);
              QQuickItem *follow = findItem(root, "thread-follow");
              ASSERT_TRUE(runUntil([&] { return follow && follow->isVisible(); }));
              settle();
              redraw(root);
          },
          [&](QQuickItem &root) {
              QQuickItem *follow = findItem(root, "thread-follow");
              ASSERT_NE(follow, nullptr);
              EXPECT_EQ(follow->height(), 32);
              EXPECT_EQ(follow->opacity(), 1);
              EXPECT_EQ(accessibleName(follow), QStringLiteral("Подписаться на ветку"));
              EXPECT_EQ(findItem(root, "thread-follow-label")->property("text").toString(),
                        QStringLiteral("Подписаться"));
              QQuickItem *bell = findItem(root, "thread-bell");
              // For a thread she does not follow, the bell may be missing or just hidden; either
              // is accepted.
              EXPECT_TRUE(!bell || !bell->isVisible());
          });

    test::waitFor(home->openThread(QStringLiteral("t-plan")));
    shoot(QStringLiteral("thread-bell"), QSize(1280, 720), QStringLiteral("t-plan"), false,
          [&](QQuickItem &root) {
              threadShown(root);
              QQuickItem *bell = findItem(root, "thread-bell");
              ASSERT_TRUE(runUntil([&] { return bell && bell->isVisible(); }));
              // Emits the button's signal by name, so the menu opens without a pointer position or
              // a real click.
              QMetaObject::invokeMethod(bell, "clicked");
              ASSERT_TRUE(runUntil([&] {
                  QQuickItem *item = inWindow(root, "thread-bell-mentions");
                  return item && item->isVisible();
              }));
              settle();
              redraw(root);
          },
          [&](QQuickItem &root) {
              QQuickItem *bell = findItem(root, "thread-bell");
              ASSERT_NE(bell, nullptr);
              EXPECT_EQ(accessibleName(bell), QStringLiteral("Уведомления ветки: Упоминания"));
              // The current level is checked and not offered again; the others are.
              QQuickItem *mentions = inWindow(root, "thread-bell-mentions");
              ASSERT_NE(mentions, nullptr);
              EXPECT_TRUE(mentions->property("checked").toBool());
              EXPECT_FALSE(mentions->isEnabled());
              QQuickItem *all = inWindow(root, "thread-bell-all");
              ASSERT_NE(all, nullptr);
              EXPECT_TRUE(all->isEnabled());
              EXPECT_FALSE(all->property("checked").toBool());
              EXPECT_EQ(accessibleName(all), QStringLiteral("Все сообщения"));
              EXPECT_GE(all->width(), 220);
              // 6 px under the bell.
              EXPECT_NEAR(sceneRect(all).top() - 6, sceneRect(bell).bottom() + 6, 0.5);
          });

    // There is no openThread before this picture: t-plan is still the open thread from the one
    // above.
    shoot(QStringLiteral("thread-menu"), QSize(1280, 720), QStringLiteral("t-plan"), false,
          [&](QQuickItem &root) {
              threadShown(root);
              vmOf(root).titleTapped();
              // Declared outside the wait so that the item found by the last successful look is
              // the one whose submenu is opened.
              QQuickItem *notify = nullptr;
              ASSERT_TRUE(runUntil([&] {
                  notify = inWindow(root, "thread-menu-notify");
                  return notify && notify->isVisible();
              }));
              QMetaObject::invokeMethod(notify, "openSubmenu");
              ASSERT_TRUE(runUntil([&] {
                  QQuickItem *item = inWindow(root, "thread-menu-notify-none");
                  return item && item->isVisible();
              }));
              settle();
              redraw(root);
          },
          [&](QQuickItem &root) {
              QQuickItem *parent = inWindow(root, "thread-menu-open-parent");
              ASSERT_NE(parent, nullptr);
              EXPECT_GE(parent->width(), 260);
              EXPECT_EQ(accessibleName(parent), QStringLiteral("Перейти в группу"));
              // The menu hangs from the title area. Its first entry starts 12 px lower, 6 px of
              // gap and 6 px inside the menu: a title ending at y = 50 puts the entry at y = 62.
              QQuickItem *title = findItem(root, "conversation-title-area");
              ASSERT_NE(title, nullptr);
              EXPECT_NEAR(sceneRect(parent).top() - 6, sceneRect(title).bottom() + 6, 0.5);
              // Every level of the submenu can be chosen; the current one is checked.
              for (const char *level : {"thread-menu-notify-all", "thread-menu-notify-mentions",
                                        "thread-menu-notify-none"}) {
                  QQuickItem *item = inWindow(root, level);
                  ASSERT_NE(item, nullptr) << level;
                  EXPECT_TRUE(item->isEnabled()) << level;
                  // Wrapped in QLatin1String to compare the text; comparing two const char
                  // pointers would compare addresses.
                  EXPECT_EQ(item->property("checked").toBool(),
                            QLatin1String(level) == QLatin1String("thread-menu-notify-mentions"));
              }
              QQuickItem *leave = inWindow(root, "thread-menu-leave");
              ASSERT_NE(leave, nullptr);
              EXPECT_EQ(accessibleName(leave), QStringLiteral("Покинуть ветку"));
              // Анна already follows this thread, so the menu offers leaving, and the entry for
              // joining must not exist at all, not even hidden.
              EXPECT_EQ(inWindow(root, "thread-menu-join"), nullptr);
          });
}

TEST_F(NavigationRender, TheThreadTitleSheets)
{
    struct Case {
        const char *name;
        QVariantMap properties;
        const char *confirm;
        // Whether the confirm button can be used as the sheet opens. Starting a thread accepts the
        // suggested title as it is, while renaming has mustChange set and the title is still the
        // old one, so it begins without an action.
        bool ready;
    };
    const Case cases[] = {
        {"thread-title-start",
         {{"heading", "Новая ветка"},
          {"description", "Обсуждение этого сообщения — отдельно от общей переписки. Видно всем "
                          "в группе."},
          {"confirmLabel", "Начать ветку"},
          {"keyStem", "start-thread"},
          {"mustChange", false},
          {"initial", "Повестка: сборка, иконки, релиз"}},
         "confirm-start-thread", true},
        {"thread-title-rename",
         {{"heading", "Переименовать ветку"},
          {"description", ""},
          {"confirmLabel", "Сохранить"},
          {"keyStem", "rename-thread"},
          {"mustChange", true},
          {"initial", "План на квартал"}},
         "confirm-rename-thread", false},
    };
    // The button's name is "confirm-" plus the case's keyStem: "start-thread" gives
    // "confirm-start-thread". A change to one has to be made in the other, or the lookup finds
    // nothing.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const Themed &theme : kThemes) {
            AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
            // The sheet is drawn inside a fixture scene that receives its source and properties.
            // Nothing is loaded from the server, so there is no sign-in and no prepare step.
            const RenderResult result = harness.render(
                QUrl::fromLocalFile(fixture("navigation/BottomSheetScene.qml")).toString(),
                {.size = QSize(1280, 720),
                 .initialProperties = {{QStringLiteral("source"), threadTitleSheetSource()},
                                       {QStringLiteral("sheetProperties"), c.properties}},
                 .screenshotName = QStringLiteral("%1-%2.png").arg(QLatin1String(c.name),
                                                                   QLatin1String(theme.name)),
                 .inspect =
                     [&](QQuickItem &root) {
                         QQuickItem *confirm = findItem(root, c.confirm);
                         ASSERT_NE(confirm, nullptr);
                         EXPECT_EQ(confirm->property("hasAction").toBool(), c.ready);
                     }});
            EXPECT_TRUE(result.ok()) << result.report().toStdString();
        }
    }
}

} // namespace
} // namespace quillora::test
