// The conversation view drawn over the real root on the loopback server, in both themes: a
// group with day dividers, a notice and runs, someone typing, an archived thread, the loading,
// failed and empty timelines, picked messages, and the compact direct chat with its back button
// and the colleague's presence. The pictures go to build/screenshots/.

#include "conversation_render_fixture.h"
#include "render_input.h"
#include "fake_server/message_samples.h"

#include "features/conversation/presentation/qml_types/timeline_row_base.h"
#include "features/conversation/presentation/qml_types/timeline_rows_ahead.h"
#include "features/gazebos/data/gazebo_store.h"

#include <QAccessible>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <algorithm>
#include <chrono>

namespace quillora::test {
namespace {

struct ConversationRender : ConversationRenderFixture {
    ConversationRender()
    {
        h.clock.setNow(utc("2026-03-10T12:00:00Z"));
        h.messagesState.displayNames.insert(QStringLiteral("u2"), QStringLiteral("Борис"));
        h.messagesState.displayNames.insert(QStringLiteral("u3"), QStringLiteral("Вера"));
        h.messagesState.displayNames.insert(h.ann, QStringLiteral("Анна"));
        const auto say = [&](const char *at, const QString &sender, const char *body) {
            FakeMessage &m = h.messagesState.addText(g1(), sender, QString::fromUtf8(body));
            m.createdAt = utc(at);
            return m.id;
        };
        const QString boris = QStringLiteral("u2");
        const QString vera = QStringLiteral("u3");
        say("2024-12-31T09:00:00Z", boris, "С наступающим! Итоги года — в пятницу.");
        say("2026-03-05T08:00:00Z", boris, "Доброе утро! Сегодня выкладываем сборку.");
        say("2026-03-05T08:01:00Z", boris, "Проверьте, пожалуйста, вход по ссылке.");
        say("2026-03-05T08:02:00Z", boris, "И тёмную тему на планшете.");
        say("2026-03-05T09:00:00Z", h.ann, "Проверила, всё работает.");
        FakeChat &chat = *h.messagesState.chat(g1());
        FakeMessage joined;
        joined.id = QStringLiteral("sys-1");
        joined.content = Json{{"type", "system"},
                              {"version", 1},
                              {"data",
                               {{"event", "member_added"},
                                {"actor", {{"userId", "u3"}, {"displayName", "Вера"}}},
                                {"subject", {{"userId", "u3"}, {"displayName", "Вера"}}}}}};
        h.messagesState.appendMessage(chat, joined).createdAt = utc("2026-03-09T10:00:00Z");
        say("2026-03-09T10:05:00Z", vera, "Всем привет! Я займусь иконками.");
        say("2026-03-09T18:00:00Z", h.ann, "Добро пожаловать, Вера!");
        say("2026-03-10T09:00:00Z", boris, "Планёрка сегодня в 11:00.");
        rootId = say("2026-03-10T09:01:00Z", boris, "Повестка: сборка, иконки, <b>релиз</b>.");
        incomingId = say("2026-03-10T09:30:00Z", vera, "Буду, только чуть опоздаю.");
        ownId = say("2026-03-10T09:45:00Z", h.ann, "Отлично, тогда начнём без спешки.");
    }
    QString rootId;
    // Вера's message under her name, and the newest, Анна's own.
    QString incomingId;
    QString ownId;
};

// The visible items named `name` under `item`.
int visibleNamed(QQuickItem *item, const QString &name)
{
    int count = item->objectName() == name && item->isVisible() ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        count += visibleNamed(child, name);
    return count;
}

TEST_F(ConversationRender, AGroupWithDaysNoticesAndRuns)
{
    // Борис came from another workspace: his name in a bubble carries the guest mark.
    h.messagesState.guestSenders.insert(QStringLiteral("u2"));
    signInLive();
    makeHome();
    home->selectChat(g1());
    shoot(QStringLiteral("conversation-group"), QSize(1280, 720), g1(), false,
          [&](QQuickItem &root) { waitFor(root, QStringLiteral("list")); },
          [&](QQuickItem &root) {
              QQuickItem *header = findItem(root, "conversation-header");
              ASSERT_NE(header, nullptr);
              EXPECT_EQ(sceneRect(header).height(), 58);
              QQuickItem *back = findItem(root, "conversation-back");
              EXPECT_TRUE(!back || !back->isVisible()); // the wide layout has no back button
              QQuickItem *title = findItem(root, "conversation-title-area");
              ASSERT_NE(title, nullptr);
              QAccessibleInterface *face = QAccessible::queryAccessibleInterface(title);
              ASSERT_NE(face, nullptr);
              EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Настройки группы"));
              EXPECT_NE(findItem(root, "message-timeline-scrollbar"), nullptr);
              EXPECT_NE(findItem(root, "transcript-viewport"), nullptr);
              EXPECT_NE(findItem(root, "transcript-edge-fade"), nullptr);
              // The private group's lock after its title, 6 px on.
              QQuickItem *mark = findItem(root, "conversation-access-mark");
              ASSERT_NE(mark, nullptr);
              EXPECT_TRUE(mark->isVisible());
              EXPECT_EQ(sceneRect(mark).size(), QSizeF(12, 12));
              EXPECT_NEAR(sceneRect(mark).left(),
                          sceneRect(findItem(root, "conversation-title")).right() + 6, 0.5);
              QAccessibleInterface *lock = QAccessible::queryAccessibleInterface(mark);
              ASSERT_NE(lock, nullptr);
              EXPECT_EQ(lock->text(QAccessible::Name), QStringLiteral("Закрытая группа"));
              QQuickItem *top = root.window()->contentItem();
              EXPECT_GE(visibleNamed(top, QStringLiteral("bubble-guest-mark")), 1);
          });
}

TEST_F(ConversationRender, AGroupsGazeboInItsHeaderEmptyAndWithPeople)
{
    Json gazebo = FakeGazebosState::gazebo(h.gazebosState.newId(), QStringLiteral("Команда"), 0);
    // A group gazebo names its chat by a UUID; g1's short id stands for it here.
    gazebo["chatId"] = toStd(h.gazebosState.newId());
    h.gazebosState.seed(gazebo);
    const QString gazeboId = QString::fromStdString(gazebo["id"].get<std::string>());
    h.chatsState.chat(g1())->extra["gazebo"] = gazebo;
    signInLive();
    makeHome();
    home->selectChat(g1());
    const auto nameOf = [](QQuickItem *item) {
        QAccessibleInterface *face = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        return face ? face->text(QAccessible::Name) : QString();
    };
    // Nobody there: the round join button at the bar's end, reaching 8 px into its inset.
    shoot(QStringLiteral("conversation-gazebo-empty"), QSize(1280, 720), g1(), false,
          [&](QQuickItem &root) { waitFor(root, QStringLiteral("list")); },
          [&](QQuickItem &root) {
              QQuickItem *join = findItem(root, "group-gazebo-join");
              ASSERT_NE(join, nullptr);
              EXPECT_TRUE(join->isVisible());
              EXPECT_EQ(nameOf(join), QStringLiteral("Подключиться к беседке"));
              EXPECT_EQ(sceneRect(join).size(), QSizeF(40, 40));
              EXPECT_NEAR(sceneRect(join).right(), root.width() - 8, 0.5);
              EXPECT_LT(sceneRect(findItem(root, "conversation-title-area")).right(),
                        sceneRect(join).left());
          });
    // Two people there: their strip, which joins too.
    const Instant now = h.clock.now();
    for (const auto &[id, name] : {std::pair{"u2", "Борис"}, std::pair{"u3", "Вера"}}) {
        h.gazebosState.publish(h.gazebosState.join(
            gazeboId, FakeGazebosState::participant(QString::fromLatin1(id),
                                                    QString::fromUtf8(name), now)));
    }
    ASSERT_TRUE(runUntil([&] { return h.app->gazebos().activityFor(gazeboId).size() == 2; }));
    shoot(QStringLiteral("conversation-gazebo-people"), QSize(1280, 720), g1(), false,
          [&](QQuickItem &root) { waitFor(root, QStringLiteral("list")); },
          [&](QQuickItem &root) {
              QQuickItem *people = findItem(root, "group-gazebo-participants");
              ASSERT_NE(people, nullptr);
              EXPECT_TRUE(people->isVisible());
              EXPECT_EQ(nameOf(people), QStringLiteral("2 в беседке. Подключиться"));
              QQuickItem *join = findItem(root, "group-gazebo-join");
              EXPECT_TRUE(!join || !join->isVisible());
          });
}

// The heights of the rows the list has built.
QList<double> builtRowHeights(QQuickItem &root)
{
    QQuickItem *list = findItem(root, "message-timeline");
    auto *content = list ? list->property("contentItem").value<QQuickItem *>() : nullptr;
    QList<double> heights;
    if (!content)
        return heights;
    for (QQuickItem *row : content->childItems()) {
        if (row->isVisible())
            heights.append(row->height());
    }
    return heights;
}

// A long history opens with rows for about one viewport: each row stands at its real height
// when the list places it, not only once the frame lays its bubble out (the list used to see
// every new row 8 px high and built rows for several viewports, all drawn off screen).
TEST_F(ConversationRender, ALongHistoryOpensWithRowsForItsViewport)
{
    for (int i = 0; i < 150; ++i) {
        const QString sender = i % 3 == 0 ? h.ann : QStringLiteral("u2");
        const QString text = i % 7 == 0
                                 ? QStringLiteral("Длинное сообщение о сроках и планах. ").repeated(6)
                                 : QStringLiteral("Сообщение %1").arg(i);
        h.messagesState.addText(g1(), sender, text).createdAt =
            utc("2026-03-10T09:50:00Z") + std::chrono::seconds(i * 40);
    }
    signInLive();
    makeHome();
    home->selectChat(g1());
    shoot(QStringLiteral("conversation-long-history"), QSize(1280, 720), g1(), false,
          [&](QQuickItem &root) { waitFor(root, QStringLiteral("list")); },
          [&](QQuickItem &root) {
              QQuickItem *list = findItem(root, "message-timeline");
              ASSERT_NE(list, nullptr);
              const QList<double> heights = builtRowHeights(root);
              double covered = 0;
              double tallest = 0;
              for (double height : heights) {
                  covered += height;
                  tallest = std::max(tallest, height);
              }
              const double shown = list->height() - list->property("topMargin").toDouble()
                                   - list->property("bottomMargin").toDouble();
              const double reach = list->height() + 2 * list->property("cacheBuffer").toDouble();
              EXPECT_GE(covered, shown);
              EXPECT_LE(covered, reach + tallest) << heights.size() << " rows";
          });
}

// The built row that shows message `id`.
TimelineRowBase *builtRowOf(QQuickItem &root, const QString &id)
{
    QQuickItem *list = findItem(root, "message-timeline");
    auto *content = list ? list->property("contentItem").value<QQuickItem *>() : nullptr;
    if (!content)
        return nullptr;
    for (QQuickItem *item : content->childItems()) {
        auto *row = qobject_cast<TimelineRowBase *>(item);
        if (row && row->isVisible() && row->property("messageId").toString() == id)
            return row;
    }
    return nullptr;
}

// The model row of a message, or -1.
int modelRowOf(TimelineRowsModel &rows, const QString &id)
{
    for (int i = 0; i < rows.rowCount(); ++i)
        if (rows.data(rows.index(i), TimelineRowsModel::MessageIdRole) == id)
            return i;
    return -1;
}

// What the list writes into a row it reuses for model row `index`, the presentation last or
// first.
void giveRecycledRow(TimelineRowsModel &rows, QQuickItem &row, int index, bool presentationLast)
{
    const QByteArray presentation("presentation");
    const QHash<int, QByteArray> names = rows.roleNames();
    QList<int> roles = names.keys();
    std::sort(roles.begin(), roles.end());
    QList<std::pair<QByteArray, QVariant>> writes;
    for (int role : roles) {
        // Only the roles the row declares are written into it.
        const QByteArray &name = names.value(role);
        if (name != presentation && row.metaObject()->indexOfProperty(name) >= 0)
            writes.append({name, rows.data(rows.index(index), role)});
    }
    const QVariant shown = rows.data(rows.index(index), names.key(presentation));
    if (presentationLast)
        writes.append({presentation, shown});
    else
        writes.prepend({presentation, shown});
    row.setProperty("index", index);
    for (const auto &[name, value] : writes)
        row.setProperty(name.constData(), value);
}

// One frame drawn, as the list lays out a row it reuses.
void settleFrame(QQuickItem &root)
{
    drainEventLoop();
    QQuickWindow &window = *root.window();
    bool swapped = false;
    const auto watch = QObject::connect(&window, &QQuickWindow::frameSwapped, &window,
                                        [&] { swapped = true; });
    window.update();
    ASSERT_TRUE(runUntil([&] { return swapped; }));
    QObject::disconnect(watch);
}

// The list gives a recycled row its next message role by role, in an order of its own: a row
// may make its new bubble while it still holds the old message's presentation and only then
// receive the new one. Whatever the order, the row stands at the height of a row made for
// that message (an own message's row kept the room of the sender line it used to show).
TEST_F(ConversationRender, ARecycledRowTakesTheHeightOfItsNewMessage)
{
    signInLive();
    makeHome();
    home->selectChat(g1());
    shoot(QStringLiteral("conversation-recycled-row"), QSize(1280, 720), g1(), false,
          [&](QQuickItem &root) {
              waitFor(root, QStringLiteral("list"));
              root.window()->show();
              ASSERT_TRUE(runUntil([&] { return root.window()->isExposed(); }));
              drainEventLoop();
              TimelineRowsModel &rows = *conversationOf(root)->rows();
              TimelineRowBase *incoming = builtRowOf(root, incomingId);
              TimelineRowBase *own = builtRowOf(root, ownId);
              ASSERT_NE(incoming, nullptr);
              ASSERT_NE(own, nullptr);
              const int incomingIndex = modelRowOf(rows, incomingId);
              const int ownIndex = modelRowOf(rows, ownId);
              ASSERT_GE(incomingIndex, 0);
              ASSERT_GE(ownIndex, 0);
              const double incomingHeight = incoming->height();
              const double ownHeight = own->height();
              // The sender line is the difference between the two.
              ASSERT_GT(incomingHeight, ownHeight);
              for (bool presentationLast : {true, false}) {
                  SCOPED_TRACE(presentationLast ? "presentation last" : "presentation first");
                  giveRecycledRow(rows, *incoming, ownIndex, presentationLast);
                  settleFrame(root);
                  EXPECT_EQ(incoming->height(), ownHeight);
                  giveRecycledRow(rows, *incoming, incomingIndex, presentationLast);
                  settleFrame(root);
                  EXPECT_EQ(incoming->height(), incomingHeight);
              }
          });
}

// A row that showed a thread root's chip and is reused for a message without a thread keeps
// the chip hidden: it is neither drawn nor heard, and it reads no thread the message lacks
// (the render fails on any script error); the row's next thread root shows it again.
TEST_F(ConversationRender, ARecycledRowKeepsItsThreadChipHiddenUnderAMessageWithoutAThread)
{
    for (FakeMessage &m : h.messagesState.chat(g1())->messages)
        if (m.id == rootId)
            m.thread = samples::thread("t1", "Повестка", 3, utc("2026-03-10T09:20:00Z"), {"u3"});
    signInLive();
    makeHome();
    home->selectChat(g1());
    shoot(QStringLiteral("conversation-recycled-thread-chip"), QSize(1280, 720), g1(), false,
          [&](QQuickItem &root) {
              waitFor(root, QStringLiteral("list"));
              root.window()->show();
              ASSERT_TRUE(runUntil([&] { return root.window()->isExposed(); }));
              drainEventLoop();
              TimelineRowsModel &rows = *conversationOf(root)->rows();
              TimelineRowBase *row = builtRowOf(root, rootId);
              ASSERT_NE(row, nullptr);
              const QString chipName = QStringLiteral("thread-chip-") + rootId;
              ASSERT_EQ(visibleNamed(row, chipName), 1);
              for (bool presentationLast : {true, false}) {
                  SCOPED_TRACE(presentationLast ? "presentation last" : "presentation first");
                  giveRecycledRow(rows, *row, modelRowOf(rows, incomingId), presentationLast);
                  settleFrame(root);
                  EXPECT_EQ(visibleNamed(row, QStringLiteral("message-thread")), 0);
                  EXPECT_EQ(findItem(*row, chipName.toUtf8().constData()), nullptr);
                  giveRecycledRow(rows, *row, modelRowOf(rows, rootId), presentationLast);
                  settleFrame(root);
                  EXPECT_EQ(visibleNamed(row, chipName), 1);
              }
          });
}

// What a screen reader hears of the item that has the keyboard: a message row's name.
QString heardRow(QQuickWindow &window)
{
    QQuickItem *focused = window.activeFocusItem();
    QAccessibleInterface *face = focused ? QAccessible::queryAccessibleInterface(focused) : nullptr;
    return face && face->role() == QAccessible::ListItem ? face->text(QAccessible::Name) : QString();
}

// Up and Down go from message to message of the transcript, over day dividers and the notice;
// the message reached is heard and ringed, and the Menu key opens its menu under its bubble.
TEST_F(ConversationRender, TheKeyboardGoesFromMessageToMessageAndOpensTheMenuOfTheOneReached)
{
    signInLive();
    makeHome();
    home->selectChat(g1());
    shoot(QStringLiteral("conversation-keyboard"), QSize(1280, 720), g1(), false,
          [&](QQuickItem &root) {
              waitFor(root, QStringLiteral("list"));
              QQuickWindow &window = *root.window();
              QQuickItem *list = findItem(root, "message-timeline");
              ASSERT_NE(list, nullptr);
              list->forceActiveFocus();
              ASSERT_TRUE(runUntil([&] { return list->hasActiveFocus(); }));
              const struct {
                  int key;
                  const char *heard;
              } steps[] = {
                  {Qt::Key_Up, "Отлично, тогда начнём без спешки., 09:45"},
                  {Qt::Key_Up, "Вера: Буду, только чуть опоздаю."},
                  {Qt::Key_Up, "Борис: Повестка: сборка, иконки, <b>релиз</b>."},
                  {Qt::Key_Up, "Борис: Планёрка сегодня в 11:00."},
                  {Qt::Key_Up, "Добро пожаловать, Вера!"},
                  {Qt::Key_Up, "Вера: Всем привет! Я займусь иконками."},
                  {Qt::Key_Up, "Проверила, всё работает."},
                  {Qt::Key_Down, "Вера: Всем привет! Я займусь иконками."},
                  {Qt::Key_Down, "Добро пожаловать, Вера!"},
              };
              for (const auto &step : steps) {
                  SCOPED_TRACE(step.heard);
                  sendKey(window, step.key);
                  EXPECT_TRUE(heardRow(window).startsWith(QString::fromUtf8(step.heard)))
                      << heardRow(window).toStdString();
              }
              auto *row = qobject_cast<TimelineRowBase *>(window.activeFocusItem());
              ASSERT_NE(row, nullptr);
              QQuickItem *surface = row->bubbleSurface();
              ASSERT_NE(surface, nullptr);
              QQuickItem *ring = findItem(root, "message-keyboard-ring");
              ASSERT_NE(ring, nullptr);
              EXPECT_TRUE(ring->isVisible());
              EXPECT_EQ(ring->parentItem(), surface);

              const qsizetype before = overlays.actionMenus().size();
              QSignalSpy closed(conversationOf(root), &ConversationViewModel::messageMenuClosed);
              sendKey(window, Qt::Key_Menu);
              ASSERT_TRUE(runUntil([&] { return closed.count() == 1; }));
              ASSERT_TRUE(runUntil([&] { return overlays.actionMenus().size() == before + 1; }));
              const FakeOverlays::ActionMenu &menu = overlays.actionMenus().last();
              ASSERT_FALSE(menu.items.isEmpty());
              EXPECT_EQ(menu.items.first().label, QStringLiteral("Ответить"));
              const QRectF bubble = sceneRect(surface);
              EXPECT_NEAR(menu.position.x(), bubble.left(), 0.5);
              EXPECT_NEAR(menu.position.y(), bubble.bottom(), 0.5);
              // The menu closed with nothing chosen: the message keeps the keyboard.
              drainEventLoop();
              EXPECT_EQ(window.activeFocusItem(), row);
          });
}

// A message row that scrolls out of the list is reused for another message: the keyboard it
// held goes back to the list, and the next Up starts from the newest message in view.
TEST_F(ConversationRender, ARowLeavingTheViewGivesTheKeyboardBackToTheList)
{
    // Tall rows: the first page alone reaches beyond the rows the list keeps made around its
    // view.
    for (int i = 0; i < 60; ++i)
        h.messagesState.addText(g1(), QStringLiteral("u2"),
                                QStringLiteral("Длинное сообщение о сроках и планах. ").repeated(14))
            .createdAt = utc("2026-03-10T09:50:00Z") + std::chrono::seconds(i * 40);
    signInLive();
    makeHome();
    home->selectChat(g1());
    shoot(QStringLiteral("conversation-keyboard-scrolled"), QSize(1280, 720), g1(), false,
          [&](QQuickItem &root) {
              waitFor(root, QStringLiteral("list"));
              QQuickWindow &window = *root.window();
              QQuickItem *list = findItem(root, "message-timeline");
              ASSERT_NE(list, nullptr);
              // At the newest edge in each theme, whatever the previous one left.
              QMetaObject::invokeMethod(list, "positionViewAtBeginning");
              drainEventLoop();
              list->forceActiveFocus();
              sendKey(window, Qt::Key_Up);
              auto *keyed = qobject_cast<TimelineRowBase *>(window.activeFocusItem());
              ASSERT_NE(keyed, nullptr);
              // Older pages come in as the view nears the top of what is held.
              for (int page = 0; page < 40 && keyed->isVisible(); ++page) {
                  sendKey(window, Qt::Key_PageUp);
                  runUntil([&] { return !keyed->isVisible(); }, 250);
              }
              ASSERT_FALSE(keyed->isVisible()) << "the row never left the view";
              EXPECT_EQ(window.activeFocusItem(), list);

              sendKey(window, Qt::Key_Up);
              auto *reached = qobject_cast<TimelineRowBase *>(window.activeFocusItem());
              ASSERT_NE(reached, nullptr);
              EXPECT_TRUE(reached->isVisible());
              const QRectF placed = sceneRect(reached);
              EXPECT_GE(placed.top(), 58);
              EXPECT_LE(placed.bottom(), 720 - conversationOf(root)->composerHeight());
          });
}

TEST_F(ConversationRender, TypingLoadingFailedAndEmpty)
{
    signInLive();
    makeHome();
    home->selectChat(g1());
    shoot(QStringLiteral("conversation-typing"), QSize(1280, 720), g1(), false,
          [&](QQuickItem &root) {
              waitFor(root, QStringLiteral("list"));
              typing(g1(), QStringLiteral("u2"));
              typing(g1(), QStringLiteral("u3"));
              ASSERT_TRUE(runUntil([&] {
                  return conversationOf(root)->header()->subtitle()
                         == QStringLiteral("Борис и Вера печатают…");
              }));
          });

    home->selectChat(c1());
    shoot(QStringLiteral("conversation-empty"), QSize(1280, 720), c1(), false,
          [&](QQuickItem &root) { waitFor(root, QStringLiteral("empty")); });

    h.server.hold(QStringLiteral("/v1/chats/d1/messages"));
    home->selectChat(d1());
    shoot(QStringLiteral("conversation-loading"), QSize(1280, 720), d1(), false,
          [&](QQuickItem &root) { waitFor(root, QStringLiteral("loading")); });
    h.server.release();
    drainEventLoop();
}

TEST_F(ConversationRender, AFailedTimeline)
{
    signInLive();
    makeHome();
    h.server.failNext(QStringLiteral("/v1/chats/c1/messages"), 500, std::nullopt, 10);
    home->selectChat(c1());
    shoot(QStringLiteral("conversation-failed"), QSize(1280, 720), c1(), false,
          [&](QQuickItem &root) { waitFor(root, QStringLiteral("failed")); },
          [](QQuickItem &root) {
              QQuickItem *retry = findItem(root, "message-timeline-retry");
              ASSERT_NE(retry, nullptr);
              QAccessibleInterface *face = QAccessible::queryAccessibleInterface(retry);
              ASSERT_NE(face, nullptr);
              EXPECT_EQ(face->role(), QAccessible::Button);
              EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Повторить"));
          });
}

TEST_F(ConversationRender, AnArchivedThreadWithItsRootCard)
{
    // Archived by Анна: a new message brings it back.
    FakeChatRecord &thread = h.chatsState.addThread(g1(), QStringLiteral("t1"), rootId,
                                                    QStringLiteral("u2"), QStringLiteral("Повестка"));
    thread.archivedBy.insert(h.ann);
    h.messagesState.addChat(QStringLiteral("t1"), {h.ann, QStringLiteral("u2"), QStringLiteral("u3")});
    h.messagesState.addText(QStringLiteral("t1"), QStringLiteral("u3"),
                            QStringLiteral("Иконки будут к четвергу."))
        .createdAt = utc("2026-03-10T09:10:00Z");
    h.messagesState.addText(QStringLiteral("t1"), h.ann, QStringLiteral("Спасибо, ждём."))
        .createdAt = utc("2026-03-10T09:12:00Z");
    signInLive();
    makeHome();
    test::waitFor(home->openThread(QStringLiteral("t1")));
    ASSERT_EQ(home->selectedChatId(), QStringLiteral("t1"));
    shoot(QStringLiteral("conversation-thread"), QSize(1280, 720), QStringLiteral("t1"), false,
          [&](QQuickItem &root) {
              waitFor(root, QStringLiteral("list"));
              // The list reads the older page above it, down to the root, in a shown window.
              root.window()->show();
              ASSERT_TRUE(runUntil([&] {
                  return findItem(root, "thread-root-card") != nullptr
                         && conversationOf(root)->header()->subtitle()
                                == QStringLiteral("Ветка в «Команда»");
              }));
              drainEventLoop();
          },
          [](QQuickItem &root) {
              EXPECT_NE(findItem(root, "thread-archived-strip"), nullptr);
              QQuickItem *card = findItem(root, "thread-root-card");
              ASSERT_NE(card, nullptr);
              EXPECT_LE(card->width(), 560);
              QQuickItem *title = findItem(root, "conversation-title-area");
              ASSERT_NE(title, nullptr);
              EXPECT_EQ(QAccessible::queryAccessibleInterface(title)->text(QAccessible::Name),
                        QStringLiteral("Меню ветки"));
          });
    // The composer block of the archived thread: the strip above the composer, which still
    // takes a reply.
    shoot(QStringLiteral("composer-archived-thread"), QSize(1280, 720), QStringLiteral("t1"), false,
          [&](QQuickItem &root) {
              waitFor(root, QStringLiteral("list"));
              root.window()->show();
              ASSERT_TRUE(runUntil([&] { return findItem(root, "thread-archived-strip") != nullptr; }));
              drainEventLoop();
          },
          [](QQuickItem &root) {
              QQuickItem *strip = findItem(root, "thread-archived-strip");
              QQuickItem *composer = findItem(root, "message-composer-surface");
              ASSERT_NE(strip, nullptr);
              ASSERT_NE(composer, nullptr);
              EXPECT_LE(sceneRect(strip).bottom(), sceneRect(composer).top());
              // A thread shorter than the view rests at its newest message: the space above
              // its first row is no distance scrolled, so the jump button stays away.
              QQuickItem *jump = findItem(root, "conversation-jump-to-newest");
              ASSERT_NE(jump, nullptr);
              EXPECT_FALSE(runUntil([&] { return jump->property("shown").toBool(); }, 300));
          });
}

TEST_F(ConversationRender, PickedMessages)
{
    signInLive();
    makeHome();
    home->selectChat(g1());
    shoot(QStringLiteral("conversation-selecting"), QSize(1280, 720), g1(), false,
          [&](QQuickItem &root) {
              waitFor(root, QStringLiteral("list"));
              ConversationViewModel &c = *conversationOf(root);
              c.startSelection(rootId);
              const TimelineRowsModel &rows = *c.rows();
              c.toggleSelection(rows.data(rows.index(0), TimelineRowsModel::MessageIdRole).toString());
              ASSERT_EQ(c.selectedCount(), 2);
              drainEventLoop();
          },
          [](QQuickItem &root) {
              EXPECT_NE(findItem(root, "conversation-selection-bar"), nullptr);
              EXPECT_NE(findItem(root, "picked"), nullptr);
              EXPECT_NE(findItem(root, "empty"), nullptr);
          });
}

TEST_F(ConversationRender, ACompactDirectChat)
{
    (*h.usersState.user(QStringLiteral("u2")))["presence"] =
        Json{{"status", "online"}, {"lastSeenAt", nullptr}};
    (*h.usersState.user(QStringLiteral("u2")))["directChatId"] = "d1";
    h.messagesState.addText(d1(), QStringLiteral("u2"), QStringLiteral("Пришлёшь отчёт до пятницы?"));
    h.messagesState.addText(d1(), h.ann, QStringLiteral("Да, в четверг вечером."));
    signInLive();
    makeHome();
    spawn(h.app->directory().load(), "directory");
    ASSERT_TRUE(runUntil([&] { return h.app->directory().user(QStringLiteral("u2")).has_value(); }));
    home->selectChat(d1());
    shoot(QStringLiteral("conversation-direct-compact"), QSize(480, 800), d1(), true,
          [&](QQuickItem &root) {
              waitFor(root, QStringLiteral("list"));
              ASSERT_TRUE(runUntil([&] {
                  return conversationOf(root)->header()->subtitleTone() == QStringLiteral("online");
              }));
          },
          [](QQuickItem &root) {
              QQuickItem *back = findItem(root, "conversation-back");
              ASSERT_NE(back, nullptr);
              EXPECT_EQ(sceneRect(back).size(), QSizeF(34, 48));
              EXPECT_EQ(QAccessible::queryAccessibleInterface(back)->text(QAccessible::Name),
                        QStringLiteral("Назад"));
          });
}

} // namespace
} // namespace quillora::test

namespace quillora::test {
namespace {

// The rows of `list` that are drawn and heard (visible), and the rows it shows at its indexes.
std::pair<QSet<QQuickItem *>, QSet<QQuickItem *>> rowsOf(QQuickItem *list)
{
    QSet<QQuickItem *> visible;
    auto *content = qvariant_cast<QQuickItem *>(list->property("contentItem"));
    for (QQuickItem *child : content->childItems()) {
        if (child->property("rowKey").isValid() && child->isVisible())
            visible.insert(child);
    }
    QSet<QQuickItem *> shown;
    for (int i = 0; i < list->property("count").toInt(); ++i) {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item),
                                  Q_ARG(int, i));
        if (item)
            shown.insert(item);
    }
    return {visible, shown};
}

} // namespace

TEST_F(ConversationRender, RowsTheListKeepsForReuseAreNeitherDrawnNorHeard)
{
    // Scrolled to the top and back, the rows that left the view wait for reuse at their old
    // places: a screen reader must not read them as a second copy of the rows shown there.
    h.messagesState.addTexts(g1(), QStringLiteral("u2"), 60);
    signInLive();
    makeHome();
    home->selectChat(g1());
    shoot(QStringLiteral("conversation-after-scrolling"), QSize(1280, 720), g1(), false,
          [&](QQuickItem &root) {
              waitFor(root, QStringLiteral("list"));
              QQuickItem *list = findItem(root, "message-timeline");
              ASSERT_NE(list, nullptr);
              const double newest = list->property("contentY").toDouble();
              list->setProperty("contentY", list->property("originY").toDouble()
                                                - list->property("topMargin").toDouble());
              drainEventLoop();
              list->setProperty("contentY", newest);
              drainEventLoop();
          },
          [](QQuickItem &root) {
              QQuickItem *list = findItem(root, "message-timeline");
              ASSERT_NE(list, nullptr);
              const auto [visible, shown] = rowsOf(list);
              EXPECT_FALSE(shown.isEmpty());
              EXPECT_EQ(visible, shown);
          });
}

namespace {

// Every row the list holds, shown or waiting for reuse.
QSet<QQuickItem *> heldRows(QQuickItem *list)
{
    QSet<QQuickItem *> rows;
    auto *content = qvariant_cast<QQuickItem *>(list->property("contentItem"));
    for (QQuickItem *child : content->childItems()) {
        if (child->property("rowKey").isValid())
            rows.insert(child);
    }
    return rows;
}

// Asks `window` for a frame and waits until it is drawn.
void drawFrame(QQuickWindow &window)
{
    const auto swapped = std::make_shared<bool>(false);
    const QMetaObject::Connection watch = QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window, [swapped] { *swapped = true; });
    window.update();
    ASSERT_TRUE(runUntil([&] { return *swapped; }, 5'000));
    QObject::disconnect(watch);
}

// The transcript of a shot chat (its list shown) at its newest edge, in a window that incubates between
// frames as the application's does, with the rounds of rows made ahead counted.
struct RowsAheadScene {
    QQuickItem *list = nullptr;
    TimelineRowsAhead *ahead = nullptr;
    QQuickWindow *window = nullptr;
    int changes = 0; // each start and end of a round
    QMetaObject::Connection counting;
    // The list outlives the scene: the count must not be written after it is gone.
    ~RowsAheadScene() { QObject::disconnect(counting); }
};

void setUpRowsAheadScene(QQuickItem &root, QQmlEngine &engine, RowsAheadScene &scene)
{
    scene.list = findItem(root, "message-timeline");
    ASSERT_NE(scene.list, nullptr);
    scene.ahead = scene.list->findChild<TimelineRowsAhead *>();
    ASSERT_NE(scene.ahead, nullptr);
    // At the newest edge in each theme, whatever the previous one left.
    QMetaObject::invokeMethod(scene.list, "positionViewAtBeginning");
    scene.window = root.window();
    engine.setIncubationController(scene.window->incubationController());
    scene.counting = QObject::connect(scene.ahead, &TimelineRowsAhead::makingChanged,
                                      scene.ahead, [&scene] { ++scene.changes; });
}

} // namespace

TEST_F(ConversationRender, TheFirstScrollTakesItsRowsFromThoseMadeWhileTheChatWasIdle)
{
    // Texts, long texts and emoji-only lines: rows of three families beside the avatar column.
    for (int i = 0; i < 80; ++i) {
        const QString longText = QStringLiteral("Длинное сообщение о сроках и планах. ").repeated(12);
        const QString text = i % 5 == 0   ? QStringLiteral("👍🎉")
                             : i % 7 == 0 ? longText
                                          : QStringLiteral("Сообщение %1").arg(i);
        h.messagesState.addText(g1(), QStringLiteral("u2"), text).createdAt =
            utc("2026-03-10T09:50:00Z") + std::chrono::seconds(i * 20);
    }
    signInLive();
    makeHome();
    home->selectChat(g1());
    shoot(QStringLiteral("conversation-scrolled-over-rows-made-ahead"), QSize(1280, 720), g1(),
          false, [&](QQuickItem &root) {
              waitFor(root, QStringLiteral("list"));
              RowsAheadScene scene;
              ASSERT_NO_FATAL_FAILURE(setUpRowsAheadScene(root, harness.engine(), scene));
              QQuickItem *list = scene.list;
              TimelineRowsAhead *ahead = scene.ahead;
              QQuickWindow &window = *scene.window;
              int &changes = scene.changes;
              window.show();
              drawFrame(window);
              const int firstFrameRows = heldRows(list).size();
              // Made while the chat is idle, and handed to the reuse pools once made.
              ASSERT_TRUE(runUntil([&] {
                  drawFrame(window);
                  return changes == 2;
              }, 10'000));
              drawFrame(window);
              const QSet<QQuickItem *> made = heldRows(list);
              EXPECT_GT(made.size(), firstFrameRows);
              EXPECT_FALSE(ahead->making());
              // The rows waiting in the pools are neither drawn nor heard.
              const auto [visible, shown] = rowsOf(list);
              EXPECT_EQ(visible, shown);
              EXPECT_LT(shown.size(), made.size());
              // A viewport's worth of scrolling up, a wheel step a frame, makes no row.
              const double top = list->property("contentY").toDouble() - list->height();
              for (double y = list->property("contentY").toDouble() - 120; y >= top; y -= 120) {
                  list->setProperty("contentY", y);
                  drawFrame(window);
                  const QSet<QQuickItem *> held = heldRows(list);
                  EXPECT_TRUE(made.contains(held)) << (held - made).size() << " rows made at " << y;
              }
          });
}

namespace {

// The row drawn for `messageId`, if the frame shows it.
QQuickItem *shownRowOf(QQuickItem *list, const QString &messageId)
{
    auto *content = qvariant_cast<QQuickItem *>(list->property("contentItem"));
    for (QQuickItem *child : content->childItems()) {
        if (child->isVisible() && child->property("messageId").toString() == messageId)
            return child;
    }
    return nullptr;
}

} // namespace

TEST_F(ConversationRender, ARareFamilyFarAboveTheViewIsServedFromItsPool)
{
    // Three-line texts, with an emoji-only line some screens up in the first page and a folded
    // long text two pages up: families no row of the first screens has.
    const QString longText = QStringLiteral("Длинное сообщение о сроках и планах. ").repeated(12);
    const QString threeLines =
        QStringLiteral("Сверим планы на неделю и сроки по выпуску, отчёт и встречу. ").repeated(3);
    constexpr int kHeld = 140;
    constexpr int kEmojiFromNewest = 44;
    constexpr int kLongFromNewest = 110;
    QString emojiId;
    QString longId;
    for (int i = 0; i < kHeld; ++i) {
        const int fromNewest = kHeld - 1 - i;
        const QString text = fromNewest == kEmojiFromNewest  ? QStringLiteral("👍🎉")
                             : fromNewest == kLongFromNewest ? longText
                                                             : threeLines;
        auto &message = h.messagesState.addText(g1(), QStringLiteral("u2"), text);
        message.createdAt = utc("2026-03-10T09:50:00Z") + std::chrono::seconds(i * 20);
        if (fromNewest == kEmojiFromNewest)
            emojiId = message.id;
        if (fromNewest == kLongFromNewest)
            longId = message.id;
    }
    signInLive();
    makeHome();
    home->selectChat(g1());
    shoot(QStringLiteral("conversation-rare-row-from-its-pool"), QSize(1280, 720), g1(), false,
          [&](QQuickItem &root) {
              waitFor(root, QStringLiteral("list"));
              RowsAheadScene scene;
              ASSERT_NO_FATAL_FAILURE(setUpRowsAheadScene(root, harness.engine(), scene));
              QQuickItem *list = scene.list;
              TimelineRowsAhead *ahead = scene.ahead;
              QQuickWindow &window = *scene.window;
              int &changes = scene.changes;
              const auto roundDone = [&](int before) {
                  return runUntil([&] {
                      drawFrame(window);
                      return changes >= before + 2 && !ahead->making();
                  }, 20'000);
              };
              window.show();
              drawFrame(window);
              ASSERT_TRUE(roundDone(0));
              drawFrame(window);
              const auto [visible, shown] = rowsOf(list);
              EXPECT_EQ(visible, shown);
              // A wheel step up, no further than the top of what is loaded.
              const auto scrollUp = [list] {
                  const double top = list->property("originY").toDouble()
                                     - list->property("topMargin").toDouble();
                  const double y = list->property("contentY").toDouble() - 120;
                  list->setProperty("contentY", std::max(top, y));
              };
              // Scrolled up a wheel step a frame, the row of each family comes from a pool:
              // `made` is every row the list held before the step that shows it.
              const auto scrollUntilShown = [&](const QString &id) {
                  QSet<QQuickItem *> made = heldRows(list);
                  for (int step = 0; step < 400; ++step) {
                      scrollUp();
                      drawFrame(window);
                      if (QQuickItem *row = shownRowOf(list, id))
                          return made.contains(row);
                      made = heldRows(list);
                  }
                  ADD_FAILURE() << "never shown";
                  return false;
              };
              EXPECT_TRUE(scrollUntilShown(emojiId));
              // Further up, once the long text is loaded and the content rests, its family is
              // made ahead, and the scroll on takes that row from its pool too.
              ConversationViewModel *conversation = conversationOf(root);
              ASSERT_NE(conversation, nullptr);
              // Loaded, and within the rows a rest makes ahead: some screens above the view.
              const auto near = [&] {
                  const int longRow = conversation->rows()->rowOfMessage(longId);
                  int middle = -1;
                  QMetaObject::invokeMethod(
                      list, "indexAt", Q_RETURN_ARG(int, middle),
                      Q_ARG(qreal, list->width() / 2),
                      Q_ARG(qreal, list->property("contentY").toDouble() + list->height() / 2));
                  return longRow >= 0 && middle >= 0 && longRow - middle <= 35;
              };
              ASSERT_TRUE(runUntil([&] {
                  if (!near())
                      scrollUp();
                  drawFrame(window);
                  return near();
              }, 20'000));
              // A row the scroll's own buffer finished after it had moved on may stay drawn
              // where it was; the rows made at rest add none.
              const auto [scrolledVisible, scrolledShown] = rowsOf(list);
              ASSERT_TRUE(roundDone(changes));
              const auto [restVisible, restShown] = rowsOf(list);
              EXPECT_TRUE((scrolledVisible - scrolledShown).contains(restVisible - restShown));
              EXPECT_TRUE(scrollUntilShown(longId));
          });
}

} // namespace quillora::test
