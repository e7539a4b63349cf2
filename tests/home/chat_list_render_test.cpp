// The chat list pane drawn in both themes from prepared inputs (the fake clock, TZ pinned by the
// pane's zone): the wide sidebar at 1280 x 720 in the home layout (every kind of row mark and
// badge, the selected row, the archive footer), the combined search, the collapsed strip, the
// threads grouped and empty, the empty and loading lines, a row's menu and a held message drop,
// and the compact list at 480 x 800 with a row swiped half way. Sizes are checked on the items;
// the pictures go to build/screenshots/.

#include "chat_list_pane_values.h"

#include "fake_clock.h"
#include "features/chats/presentation/chat_list_pane_model.h"
#include "kit_render_support.h"
#include "render_harness.h"
#include "render_input.h"
#include "ui/kit/overlay_request_model.h"
#include "ui/kit/qml_types/app_theme.h"

#include <QAccessible>
#include <QQuickItem>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace quillora::test {
namespace {

using namespace std::chrono_literals;

// Uses a non-fatal check because a function that returns a value can't use ASSERT. A missing item
// then yields an empty size, and the caller's comparison fails as well instead of the test
// crashing.
QSizeF itemSize(QQuickItem &root, const QString &name)
{
    QQuickItem *item = findItem(root, name.toUtf8().constData());
    EXPECT_NE(item, nullptr) << name.toStdString();
    return item ? sceneRect(item).size() : QSizeF();
}

// Takes the chat by value, so calls can be nested around withMessage and the caller's item is left
// as it was.
ChatListItem unread(ChatListItem chat, qint64 count, qint64 mentions = 0)
{
    chat.unreadCount = count;
    chat.mentionCount = mentions;
    return chat;
}

// A person with a presence, for rows that draw a presence dot.
WorkspaceUser colleague(const QString &id, const QString &name, PresenceStatus presence)
{
    WorkspaceUser user = person(id, name);
    user.presence = presence;
    return user;
}

// Holds everything a picture needs. The order of the members matters: the overlays refer to the
// harness, and the model refers to the clock and reads the inputs, so it is declared after them
// and destroyed before them.
struct ChatListRender : ::testing::Test {
    RenderHarness harness;
    InstalledOverlays overlays{harness};
    FakeClock clock{paneNow()};
    // The model reads this through a callback at each rebuild. A test may therefore change it
    // while the view is live, but the rows follow only after model->rebuild().
    ChatListPaneInputs in;
    std::unique_ptr<ChatListPaneModel> model;
    // A log of the row actions that were run, as a verb and a chat id such as "pin g1". The
    // callbacks have no other effect, so the rows do not change after an action.
    QStringList calls;

    // The chats section as the home fills it: every mark and badge of a row somewhere.
    void chatsSection(bool wide = true)
    {
        in = {};
        in.title = QStringLiteral("Чаты");
        in.newChat = [] {};
        // A set width gives the wide sidebar; leaving it empty gives the compact list.
        in.width = wide ? std::optional<double>(320) : std::nullopt;
        // The id that makes a last message one's own. The chats below whose sender is "me" are the
        // ones with an outgoing status.
        in.ownUserId = QStringLiteral("me");
        in.pin = [this](const ChatListItem &chat) { calls << QStringLiteral("pin ") + chat.id; };
        in.mute = [this](const ChatListItem &chat, Instant) { calls << QStringLiteral("mute ") + chat.id; };
        in.archive = [this](const ChatListItem &chat) { calls << QStringLiteral("archive ") + chat.id; };
        in.leave = [this](const ChatListItem &chat) { calls << QStringLiteral("leave ") + chat.id; };
        in.remove = [this](const ChatListItem &chat) { calls << QStringLiteral("delete ") + chat.id; };
        in.messageDropped = [this](const ChatListItem &chat, const DraggedMessage &m) {
            calls << QStringLiteral("drop %1 on %2").arg(m.messageId, chat.id);
        };
        in.openChat = [this](const QString &id) { calls << QStringLiteral("open ") + id; };
        in.openArchive = [] {};
        in.archivedLabel = QStringLiteral("2");
        // The compact list has no chat open beside it, so no row is selected there.
        in.selectedChatId = wide ? std::optional<QString>(QStringLiteral("r1")) : std::nullopt;

        // Nine unread is the largest count that still fits the round badge; its size is checked in
        // the wide picture.
        ChatListItem team = unread(withMessage(chatItem("g1", ChatKind::group, "Команда", paneNow() - 1h),
                                               "u2", "Созвон в 12:30", QStringLiteral("Борис")), 9);
        team.pinned = true;
        // Four people in the team's gazebo: three faces and "+1".
        team.gazebo = Gazebo{};
        team.gazebo->id = QStringLiteral("gz1");
        // Answers for one gazebo id and gives an empty list for others, so the faces can appear on
        // the team's row alone.
        in.gazeboActivity = [](const QString &gazeboId) {
            QList<GazeboActivityHint> people;
            if (gazeboId == QLatin1String("gz1")) {
                // The first three letters of the four names differ, which gives each person an id
                // of their own.
                for (const char *name : {"Борис Иванов", "Вера Кузнецова", "Глеб Орлов", "Дина Лис"})
                    people.append(GazeboActivityHint{QStringLiteral("p-") + QString::fromUtf8(name).left(3),
                                                     QString::fromUtf8(name), paneNow() - 10min, {}});
            }
            return people;
        };
        // A count of 120 goes past the badge's limit of 99, so this row shows the widest badge
        // text.
        ChatListItem news = unread(withMessage(chatItem("n1", ChatKind::channel, "Новости компании",
                                                        paneNow() - 2h), "u5", "Итоги квартала"), 120);
        news.pinned = true;
        ChatListItem flood = unread(withMessage(chatItem("f1", ChatKind::group, "Флудилка", paneNow() - 3h),
                                                "u3", "Кто на обед?", QStringLiteral("Вера")), 10, 1);
        // Together with ten unread and a mention, this puts the mute mark, a pill and the mention
        // badge on a single row.
        flood.muted = true;
        // This is also the selected chat in the wide layout, so its badges are drawn on the
        // selected background.
        ChatListItem release = unread(withMessage(chatItem("r1", ChatKind::group, "Релиз 1.0",
                                                           paneNow() - 4h), "u2", "@Анна посмотри сборку",
                                                  QStringLiteral("Борис")), 3, 1);
        ChatListItem boris = withMessage(chatItem("d1", ChatKind::direct, "Борис Иванов", paneNow() - 26h),
                                         "me", "Договорились, до завтра");
        ChatListItem vera = withMessage(chatItem("d2", ChatKind::direct, "Вера Кузнецова", paneNow() - 27h),
                                        "me", "Отправила файл");
        ChatListItem design = withMessage(chatItem("c1", ChatKind::channel, "Дизайн", paneNow() - 30h),
                                          "me", "Новые макеты");
        // The draft is set on a chat that also has an own message with a status, so both meet in
        // one row.
        design.draft = ChatDraft{1, QStringLiteral("поправить отступы в шапке"), {}, {}};
        ChatListItem support = withMessage(chatItem("s1", ChatKind::group, "Поддержка", paneNow() - 72h),
                                           "me", "Пересылаю логи");
        // Hosted by another workspace: its host's mark follows the title.
        support.json["external"] = true;
        support.json["hostWorkspace"] = Json{{"id", "w9"}, {"name", "Северный офис"}};
        ChatListItem marketing = withMessage(chatItem("k1", ChatKind::group, "Маркетинг", paneNow() - 100h),
                                             "me", "План публикаций на март готов, посмотрите, пожалуйста");
        // Listed as the pane shows them: the two pinned first, then by falling activity. The drop
        // test counts on the release chat being the fourth row.
        in.chats = {shared(team), shared(news), shared(flood), shared(release), shared(boris),
                    shared(vera), shared(design), shared(support), shared(marketing)};
        // Keyed by the id of the direct chat and not by the person's id.
        in.colleagues.insert("d1", colleague("u2", "Борис Иванов", PresenceStatus::online));
        in.colleagues.insert("d2", colleague("u3", "Вера Кузнецова", PresenceStatus::offline));
        // The five statuses are spread over the five chats whose last message is one's own, one on
        // each, so a single picture shows the whole set. Other chats get none.
        in.outgoingStatus = [](const ChatListItem &chat) -> std::optional<ChatListOutgoingStatus> {
            static const QHash<QString, ChatListOutgoingStatus> statuses{
                {"d1", ChatListOutgoingStatus::read},      {"d2", ChatListOutgoingStatus::delivered},
                {"c1", ChatListOutgoingStatus::pending},   {"s1", ChatListOutgoingStatus::failed},
                {"k1", ChatListOutgoingStatus::sent}};
            const auto found = statuses.constFind(chat.id);
            return found == statuses.constEnd() ? std::nullopt : std::optional(*found);
        };
        // Five hours old, the thread falls between the release chat at four hours and the first
        // direct chat at 26. It also lies within the loaded chats.
        in.threads = {shared(withMessage(threadItem("t1", "План на квартал", paneNow() - 5h,
                                                    QStringLiteral("g1"), 4),
                                         "u2", "Сроки сдвигаем на неделю", QStringLiteral("Борис")))};
        in.parentTitleOf = [](const QString &id) -> std::optional<QString> {
            return id == "g1" ? std::optional(QStringLiteral("Команда")) : std::nullopt;
        };
        // Searches the inputs at the time of the call, so a test that replaces the chats does not
        // leave a stale row behind.
        in.rowById = [this](const QString &id) -> ChatListItemPtr {
            for (const ChatListItemPtr &chat : in.chats) {
                if (chat->id == id)
                    return chat;
            }
            return nullptr;
        };
        in.openThread = [](const ChatListItem &) {};
        in.contacts = {colleague("u7", "Глеб Орлов", PresenceStatus::away)};
        in.openContact = [](const WorkspaceUser &) {};
    }

    // The threads section with its empty card text always set; the argument decides whether there
    // are threads to hide it.
    void threadsSection(bool any)
    {
        in = {};
        in.title = QStringLiteral("Ветки");
        in.width = 320;
        in.key = QStringLiteral("threads-section");
        in.emptyText = QStringLiteral("Веток пока нет");
        in.hint = QStringLiteral("Наведите на сообщение в группе и нажмите значок ветки.");
        // Grouping is on in both variants, so the empty picture shows that a grouped section
        // without threads still ends in the card.
        in.threadsByGroup = true;
        in.setThreadsByGroup = [](bool) {};
        in.openThread = [](const ChatListItem &) {};
        if (!any)
            return;
        const ChatListItemPtr groupA = shared(chatItem("ga", ChatKind::group, "Команда"));
        // Covers three kinds of parent in one picture: ga is listed and has two threads, gb is
        // known by title alone, and the last thread has no group. Group gb comes first because its
        // thread is the newest.
        in.threads = {shared(withMessage(threadItem("a1", "План на квартал", paneNow() - 3h, QStringLiteral("ga"), 4),
                                         "u2", "Сроки сдвигаем", QStringLiteral("Борис"))),
                      shared(threadItem("a2", "Отпуска", paneNow() - 5h, QStringLiteral("ga"), 0)),
                      shared(withMessage(threadItem("b1", "Заметки к выпуску", paneNow() - 1h, QStringLiteral("gb"), 2),
                                         "u3", "Список исправлений готов", QStringLiteral("Вера"))),
                      shared(threadItem("n1", "Без группы", paneNow() - 6h, std::nullopt, 1))};
        in.parentTitleOf = [](const QString &id) -> std::optional<QString> {
            if (id == "ga")
                return QStringLiteral("Команда");
            if (id == "gb")
                return QStringLiteral("Релиз 1.0");
            return std::nullopt;
        };
        // Finds ga alone, which leaves the header of gb to the stored title from parentTitleOf.
        in.rowById = [groupA](const QString &id) -> ChatListItemPtr {
            return id == "ga" ? groupA : nullptr;
        };
    }

    void makeModel()
    {
        // The callback hands out the fixture's inputs as they are at that moment, so the same
        // model serves several pictures of one test.
        model = std::make_unique<ChatListPaneModel>(clock, [this] { return in; });
        // Set before the first build, because the time labels are made during the build and would
        // otherwise use another zone.
        model->setTimeZone(paneZone());
        model->rebuild();
    }

    // Draws one fixture in each theme. Both callbacks run once per theme against the same model
    // and inputs, so a callback that changes them, or fills the log of calls, has to leave them
    // fit for the next round.
    void shoot(const QString &fixtureName, const QString &name, QSize size,
               const std::function<void(QQuickItem &)> &prepare,
               const std::function<void(QQuickItem &)> &inspect, QVariantMap extra = {})
    {
        for (const Themed &theme : kThemes) {
            // Adds the theme's name to a failure, as the checks themselves are the same lines for
            // both themes.
            SCOPED_TRACE(theme.name);
            // Chosen before the scene is loaded, so the items are created with the right colours
            // and no change of theme is caught half way in the picture.
            AppTheme::forEngine(harness.engine())->showBrightness(theme.brightness);
            QVariantMap properties = extra;
            // Passed as a plain QObject pointer: the fixture keeps the ownership, and the model
            // outlives the scene of each render.
            properties.insert(QStringLiteral("model"), QVariant::fromValue<QObject *>(model.get()));
            const RenderResult result = harness.render(
                fixture(fixtureName.toUtf8().constData()),
                {.size = size,
                 .initialProperties = properties,
                 .screenshotName = QStringLiteral("%1-%2.png").arg(name, QLatin1String(theme.name)),
                 .prepare = prepare,
                 .inspect = inspect});
            // This ends the helper and skips the remaining theme, but the calling test goes on
            // with its next line.
            ASSERT_TRUE(result.ok()) << result.report().toStdString();
        }
    }
    // The home layout's window size with the wide fixture; the extra properties go to the
    // fixture's root item.
    void wide(const QString &name, const std::function<void(QQuickItem &)> &prepare,
              const std::function<void(QQuickItem &)> &inspect, QVariantMap extra = {})
    {
        shoot(QStringLiteral("qml/ChatListWideFixture.qml"), name, QSize(1280, 720), prepare,
              inspect, std::move(extra));
    }
};

// Lays the view out and lets the list make its rows.
void settleRows(QQuickItem &root)
{
    // The first pass gives the list its size, the event loop runs what that queued, and the second
    // pass lays out the items created meanwhile. Sizes read after a single pass could be those of
    // unfinished rows.
    polishAll(root);
    drainEventLoop();
    polishAll(root);
}

TEST_F(ChatListRender, WideSidebarWithEveryKindOfRow)
{
    chatsSection();
    makeModel();
    wide(QStringLiteral("chat-list-wide"), settleRows, [&](QQuickItem &root) {
        // The list has not been scrolled, so the strip stands at its full height, the same 56 that
        // searchStripAt gives for offset 0.
        EXPECT_EQ(itemSize(root, "chat-search-collapse").height(), 56);
        EXPECT_EQ(itemSize(root, "chat-search-field").height(), 40);
        EXPECT_EQ(itemSize(root, "chat-picture-g1"), QSizeF(40, 40));
        EXPECT_EQ(itemSize(root, "chat-row-g1").height(), 60);
        // Nine unread makes a circle: equal width and height. The two-digit badge below keeps the
        // height and grows to at least 24 in width.
        EXPECT_EQ(itemSize(root, "chat-unread-badge-g1"), QSizeF(18, 18));
        EXPECT_EQ(itemSize(root, "chat-gazebo-presence-g1").height(), 22);
        EXPECT_NE(findItem(root, "gazebo-presence-overflow"), nullptr);
        const QSizeF ten = itemSize(root, "chat-unread-badge-f1");
        EXPECT_EQ(ten.height(), 18);
        EXPECT_GE(ten.width(), 24);
        EXPECT_GE(itemSize(root, "chat-unread-badge-n1").width(), 24);
        EXPECT_EQ(itemSize(root, "chat-mention-badge-r1"), QSizeF(18, 18));
        EXPECT_EQ(itemSize(root, "archive-row").height(), 44);
        EXPECT_EQ(itemSize(root, "chat-thread-badge-t1"), QSizeF(17, 17));
        EXPECT_NE(findItem(root, "chat-muted-mark-f1"), nullptr);
        EXPECT_NE(findItem(root, "chat-pinned-mark-g1"), nullptr);
        EXPECT_NE(findItem(root, "chat-thread-group-t1"), nullptr);
        QQuickItem *external = findItem(root, "chat-external-s1");
        ASSERT_NE(external, nullptr);
        // The mark exists in rows that do not show it, so finding the item proves nothing; its
        // visibility has to be checked, here and for the own chat below.
        EXPECT_TRUE(external->isVisible());
        EXPECT_EQ(external->property("label").toString(), QStringLiteral("Северный офис"));
        EXPECT_FALSE(findItem(root, "chat-external-g1")->isVisible()) << "no mark on an own chat";
        // The mark starts at least 6 to the right of the title's end. Half a pixel is allowed for
        // rounding in the layout.
        EXPECT_GE(sceneRect(external).left(),
                  sceneRect(findItem(root, "chat-title-s1")).right() + 6 - 0.5);
        // Each status occurs on one chat of the section, so a missing name points to one
        // particular row.
        for (const char *status : {"chat-status-read", "chat-status-delivered", "chat-status-pending",
                                   "chat-status-failed", "chat-status-sent"})
            EXPECT_NE(findItem(root, status), nullptr) << status;
        // The separator starts at the text's left edge: the picture plus 24.
        QQuickItem *row = findItem(root, "chat-row-g1");
        ASSERT_NE(row, nullptr);
        // Searched inside the row, because the separators of different rows share one object name
        // and a search from the root could return another row's.
        QQuickItem *separator = findIn(row, QStringLiteral("chat-row-separator"));
        ASSERT_NE(separator, nullptr);
        EXPECT_EQ(sceneRect(separator).left() - sceneRect(row).left(), 40 + 24);
        // Asks the accessibility layer and not the item's properties, so this checks what an
        // assistive tool would be given.
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(findItem(root, "chat-row-f1"));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::ListItem);
        EXPECT_TRUE(face->text(QAccessible::Description).contains(QStringLiteral("Без звука")));
        // The external mark is silent inside the row: the row says its host.
        QAccessibleInterface *hosted = QAccessible::queryAccessibleInterface(findItem(root, "chat-row-s1"));
        ASSERT_NE(hosted, nullptr);
        EXPECT_TRUE(hosted->text(QAccessible::Description)
                        .startsWith(QStringLiteral("Группа пространства «Северный офис»")));
    });
}

TEST_F(ChatListRender, CombinedSearchWithPeopleAndMessages)
{
    chatsSection();
    // Two letters that occur in chat titles, people's names and messages alike, so the three kinds
    // of result show up together.
    in.query = QStringLiteral("ко");
    in.contacts = {colleague("u8", "Константин Котов", PresenceStatus::online),
                   colleague("u9", "Ксения Коваль", PresenceStatus::busy)};
    MessageSearchResult first = hit("g1", "m1", QStringLiteral("Когда созвон по коду?"));
    // Half open ranges over the text: 0 to 2 is the "Ко" of "Когда" and 16 to 18 the "ко" of
    // "коду". In the second message, 11 to 13 is the start of "комментарии".
    first.snippet.highlights = {{0, 2}, {16, 18}};
    first.senderId = QStringLiteral("u2");
    MessageSearchResult second = hit("x9", "m2", QStringLiteral("Посмотрите комментарии к макету"));
    second.snippet.highlights = {{11, 13}};
    // More than a year back, so that the two hits carry clearly different dates.
    second.createdAt = paneNow() - 400 * 24h;
    in.messageResults = {first, second};
    in.moreResults = true;
    in.loadMoreResults = [] {};
    in.openResult = [](const MessageSearchResult &) {};
    // Names one sender; the second hit has no sender at all, so its header is the chat title by
    // itself.
    in.userName = [](const QString &id) -> std::optional<QString> {
        return id == "u2" ? std::optional(QStringLiteral("Борис Иванов")) : std::nullopt;
    };
    in.resultChatTitle = [](const QString &id) {
        return id == "g1" ? QStringLiteral("Команда") : QStringLiteral("Чат");
    };
    makeModel();
    wide(QStringLiteral("chat-list-search"), settleRows, [&](QQuickItem &root) {
        EXPECT_NE(findItem(root, "chat-row-g1"), nullptr);
        // "Борис Иванов" does not contain the query, so his direct chat has to be gone while the
        // team's chat stays.
        EXPECT_EQ(findItem(root, "chat-row-d1"), nullptr);
        EXPECT_NE(findItem(root, "contact-u8"), nullptr);
        EXPECT_NE(findItem(root, "messages-title"), nullptr);
        // The row's key joins chat and message id, as a message id alone need not be unique across
        // chats.
        EXPECT_NE(findItem(root, "message-x9/m2"), nullptr);
        EXPECT_NE(findItem(root, "messages-more"), nullptr);
        // The archive footer is hidden during a search, not removed, so the item is still found.
        EXPECT_FALSE(findItem(root, "archive-row")->isVisible());
    });
}

TEST_F(ChatListRender, StripCollapsedAfterAScroll)
{
    chatsSection();
    makeModel();
    wide(QStringLiteral("chat-list-collapsed"),
         [&](QQuickItem &root) {
             settleRows(root);
             QQuickItem *list = findItem(root, "chat-list-scroll");
             ASSERT_NE(list, nullptr);
             // Counted from originY because a ListView's content need not begin at 0. The offset
             // of 120 is well past 56, the point where the strip has closed completely.
             list->setProperty("contentY", list->property("originY").toDouble() + 120);
             settleRows(root);
         },
         [&](QQuickItem &root) {
             EXPECT_EQ(itemSize(root, "chat-search-collapse").height(), 0);
             // A strip of height 0 must not take clicks or focus either, so the model's own answer
             // is checked beside the drawn height.
             EXPECT_FALSE(model->stripAcceptsInput());
         });
}

TEST_F(ChatListRender, ThreadsGroupedAndEmpty)
{
    threadsSection(true);
    makeModel();
    wide(QStringLiteral("chat-list-threads-grouped"), settleRows, [&](QQuickItem &root) {
        EXPECT_NE(findItem(root, "threads-order-groups"), nullptr);
        EXPECT_NE(findItem(root, "thread-group-gb"), nullptr);
        QQuickItem *count = findItem(root, "thread-group-count-ga");
        ASSERT_NE(count, nullptr);
        // The header counts the threads of its group; ga has two.
        EXPECT_EQ(count->property("text").toString(), QStringLiteral("2"));
        EXPECT_EQ(itemSize(root, "threads-order").height(), 48);
    }, {{QStringLiteral("section"), QStringLiteral("threads")}});

    // Replaces the inputs under the same model. The rebuild is what carries the change over, as
    // the model does not watch the inputs.
    threadsSection(false);
    model->rebuild();
    wide(QStringLiteral("chat-list-threads-empty"), settleRows, [&](QQuickItem &root) {
        QQuickItem *card = findItem(root, "chat-list-empty");
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->isVisible());
    }, {{QStringLiteral("section"), QStringLiteral("threads")}});
}

TEST_F(ChatListRender, EmptyAndLoadingLines)
{
    chatsSection();
    // Clearing the lists after the full section leaves its callbacks and title in place, so the
    // pane is empty for lack of rows and nothing else. Threads and people have to go too, since
    // either would make it a list.
    in.chats.clear();
    in.threads.clear();
    in.contacts.clear();
    makeModel();
    wide(QStringLiteral("chat-list-empty"), settleRows, [&](QQuickItem &root) {
        QQuickItem *text = findItem(root, "chat-list-state-text");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->property("text").toString(), QStringLiteral("Чатов пока нет"));
    });
    // With nothing listed, loading takes precedence over the empty line, and the same text item
    // changes its words.
    in.chatsLoading = true;
    model->rebuild();
    wide(QStringLiteral("chat-list-loading"), settleRows, [&](QQuickItem &root) {
        EXPECT_EQ(findItem(root, "chat-list-state-text")->property("text").toString(),
                  QStringLiteral("Загружаем чаты…"));
    });
}

// The menu is opened with real mouse events sent to the window, and its choice is made through the
// overlay host, so the whole way from click to callback is covered.
TEST_F(ChatListRender, RightClickOpensTheRowMenuAndRunsTheChoiceAfterItCloses)
{
    chatsSection();
    makeModel();
    wide(QStringLiteral("chat-row-menu"),
         [&](QQuickItem &root) {
             settleRows(root);
             QQuickItem *row = findItem(root, "chat-row-g1");
             ASSERT_NE(row, nullptr);
             const QPointF at = centreOf(row);
             // The move comes first so that the pointer is over the row before the press, as with
             // a real mouse.
             for (QEvent::Type type :
                  {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                 // Qt wants the button that caused the event and, separately, the buttons still
                 // held after it. A move therefore has no causing button, and the release names
                 // the right button while none is held any more.
                 QMouseEvent event(type, at, at, root.window()->mapToGlobal(at),
                                   type == QEvent::MouseMove ? Qt::NoButton : Qt::RightButton,
                                   type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton,
                                   Qt::NoModifier);
                 // A short click, well after the one of the other theme's picture.
                 static quint64 timestamp = 0;
                 // The timestamps are set by hand because sent events carry none of their own that
                 // fit: 60 ms from press to release makes a click and not a long press, and the
                 // 5000 ms gap keeps two rounds from reading as a double click.
                 timestamp += type == QEvent::MouseMove ? 5000 : 60;
                 event.setTimestamp(timestamp);
                 QCoreApplication::sendEvent(root.window(), &event);
             }
             settleRows(root);
         },
         [&](QQuickItem &root) {
             QQuickItem *menu = findItem(root, "popup-menu");
             ASSERT_NE(menu, nullptr);
             QStringList labels;
             // Read from the model for the same row. The team chat is pinned and not muted, which
             // is why the first entry unpins and the second offers to mute.
             for (const QVariant &entry : model->menuEntries(model->indexOfKey("chat-row-g1")))
                 labels << entry.toMap().value("label").toString();
             EXPECT_EQ(labels, (QStringList{"Открепить", "Отключить уведомления", "В архив",
                                            "Выйти из группы"}));
             // Nothing runs while the menu is open; the choice runs once it has closed.
             EXPECT_TRUE(calls.isEmpty());
             const auto &requests = overlays.host.requestModel();
             // There must be exactly one open request, as the next line takes the id at index 0.
             ASSERT_EQ(requests.rowCount(), 1);
             // Closes the menu with result 0, the index of the first entry. That entry unpins, and
             // the log shows "pin g1" because pinning and unpinning share one callback.
             overlays.host.finish(requests.data(requests.index(0), OverlayRequestModel::IdRole).toInt(), 0);
             // The choice is carried out from the event loop after the close, so the log is still
             // empty until the queue has been run.
             drainEventLoop();
             EXPECT_EQ(calls, QStringList{"pin g1"});
             // Emptied for the second theme, whose round begins by checking that nothing has run
             // yet.
             calls.clear();
         });
}

TEST_F(ChatListRender, AHeldMessageOutlinesAnotherChatsRowOnly)
{
    chatsSection();
    makeModel();
    // Over the fourth row (Релиз 1.0): the sidebar starts at 58, the rows under 58 + 56.
    const QPointF over(58 + 160, 114 + 3 * 60 + 30);
    wide(QStringLiteral("chat-row-drop"),
         [&](QQuickItem &root) {
             settleRows(root);
             // Picked up once the rows are there, as a bubble is picked up over a drawn list.
             root.setProperty("dragging", true);
             // Settles again so that the drag reaches the row and the outline is laid out before
             // the checks.
             settleRows(root);
         },
         [&](QQuickItem &root) {
             // Looked up inside the release row, since the outline's name does not tell which row
             // it belongs to.
             QQuickItem *outline = findIn(findItem(root, "chat-row-r1"),
                                          QStringLiteral("chat-row-drop-outline"));
             ASSERT_NE(outline, nullptr);
             EXPECT_TRUE(outline->isVisible());
             EXPECT_EQ(outline->property("radius").toDouble(), 12);
         },
         {{QStringLiteral("dragChatId"), QStringLiteral("g1")},
          {QStringLiteral("dragAt"), over}});
    // The message's own chat takes no drop.
    EXPECT_FALSE(model->canDrop("r1", "r1"));
    // The first argument is the row under the pointer and the second the chat the message came
    // from; two different ids make the drop possible.
    EXPECT_TRUE(model->canDrop("r1", "g1"));
}

TEST_F(ChatListRender, CompactListAndAHalfSwipe)
{
    // Without a width the section is built for the compact layout, with larger pictures, an author
    // line and no selected chat.
    chatsSection(false);
    makeModel();
    const QString fixtureName = QStringLiteral("qml/ChatListCompactFixture.qml");
    shoot(fixtureName, QStringLiteral("chat-list-compact"), QSize(480, 800), settleRows,
          [&](QQuickItem &root) {
              EXPECT_EQ(itemSize(root, "chat-picture-g1"), QSizeF(56, 56));
              // In the compact layout the author has a line of its own, and a direct chat, which
              // names no author, has a third line item instead.
              EXPECT_NE(findItem(root, "chat-author-g1"), nullptr);
              EXPECT_NE(findItem(root, "chat-third-line-d1"), nullptr);
              EXPECT_EQ(itemSize(root, "archive-row").height(), 40);
              // Here the archive is the first row of the list and 40 high; in the wide layout it
              // is a footer of 44.
              EXPECT_EQ(model->indexOfKey("archive-row"), 0);
              EXPECT_EQ(itemSize(root, "chat-thread-badge-t1"), QSizeF(24, 24));
          });
    shoot(fixtureName, QStringLiteral("chat-row-swipe"), QSize(480, 800),
          [&](QQuickItem &root) {
              settleRows(root);
              QQuickItem *row = findItem(root, "chat-row-r1");
              ASSERT_NE(row, nullptr);
              // The swipe is set through the row's properties and not through touch events, so the
              // picture catches it at an exact offset. The flag goes first, so the row already
              // counts as being swiped when it moves.
              row->setProperty("swiping", true);
              // Negative, as for a swipe to the left. Half the width is past the 35 percent at
              // which letting go would toggle the mute.
              row->setProperty("swipeOffset", -row->width() / 2);
          },
          [&](QQuickItem &root) {
              EXPECT_NE(findItem(root, "swipe-mute-icon"), nullptr);
          });
}

// The row that holds the keyboard focus: the focused item or its nearest row ancestor; null
// when the focus is on no row (on the list itself, say).
QQuickItem *focusedRow(QQuickItem &root)
{
    // The focus may sit on an item inside the row, so the walk goes up through the parents until a
    // row's name turns up.
    for (QQuickItem *item = root.window()->activeFocusItem(); item; item = item->parentItem()) {
        const QString name = item->objectName();
        if (name.startsWith(QLatin1String("chat-row-")) || name.startsWith(QLatin1String("contact-")))
            return item;
        // Reaching the list without having met a row means that the list itself has the focus;
        // going further up could not find a row.
        if (name == QLatin1String("chat-list-scroll"))
            return nullptr;
    }
    return nullptr;
}

// Whether a row shows between the bottom of the search strip and the bottom of the list.
bool seen(QQuickItem &root, QQuickItem *row)
{
    // Compared in scene coordinates, because the row, the strip and the list have different
    // parents. A row that shows in part counts as seen.
    const QRectF rect = sceneRect(row);
    const double top = sceneRect(findItem(root, "chat-search-collapse")).bottom();
    const double bottom = sceneRect(findItem(root, "chat-list-scroll")).bottom();
    return rect.bottom() > top && rect.top() < bottom;
}

// Tab from the search field, as a person moves into the list.
void tabIntoTheList(QQuickItem &root)
{
    QQuickItem *input = nullptr;
    // Walks the children depth first and keeps the first text input it meets. The type is matched
    // by class name, since QQuickTextInput is not part of Qt's public headers.
    std::function<void(QQuickItem *)> find = [&](QQuickItem *item) {
        if (!input && item->inherits("QQuickTextInput"))
            input = item;
        for (QQuickItem *child : item->childItems())
            find(child);
    };
    find(findItem(root, "chat-search-field"));
    // A failure here returns from this helper alone; the caller notices it through its own check
    // for a focused row.
    ASSERT_NE(input, nullptr);
    // Given as a Tab focus so that the field behaves as if reached by keyboard; the Tab key that
    // follows then moves on from the field into the list.
    input->forceActiveFocus(Qt::TabFocusReason);
    sendKey(*root.window(), Qt::Key_Tab);
    settleRows(root);
}

// `count` group chats "<prefix>0", "<prefix>1"... each a minute older than the one before.
QList<ChatListItemPtr> numberedChats(const QString &prefix, int count)
{
    // The falling activity matches the order of the numbers, so the row at position n is the chat
    // with number n, which the keyboard test relies on.
    QList<ChatListItemPtr> chats;
    for (int n = 0; n < count; ++n)
        chats.append(shared(withMessage(chatItem(QStringLiteral("%1%2").arg(prefix).arg(n), ChatKind::group,
                                                 QStringLiteral("Чат %1 %2").arg(prefix).arg(n),
                                                 paneNow() - std::chrono::minutes(n + 1)),
                                        "u2", QStringLiteral("Сообщение %1").arg(n))));
    return chats;
}

// How the rows change under the list's current row before the keyboard comes in: the
// server's chats in place of the cache's, chats arriving above the people listed first, the
// current row sent far down by a reorder.
struct RowsArrival {
    // Used for the screenshot and, with its dashes replaced, for the name of the test.
    const char *name;
    // Fills the inputs before the model is made, so these are the rows the view first settles on.
    std::function<void(ChatListPaneInputs &)> before;
    // Changes the inputs while the view is showing them; the test rebuilds the model right
    // afterwards.
    std::function<void(ChatListPaneInputs &)> after;
};

// GoogleTest finds this by its name when it prints a parameter. Without it the struct, which holds
// functions, would be shown as raw bytes.
void PrintTo(const RowsArrival &arrival, std::ostream *out)
{
    *out << arrival.name;
}

// The fixture is already a ::testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class RowsUnderTheCurrentRow : public ChatListRender,
                               public ::testing::WithParamInterface<RowsArrival> {};

TEST_P(RowsUnderTheCurrentRow, TabTakesARowOnScreenAndDownTheNextOne)
{
    chatsSection();
    GetParam().before(in);
    makeModel();
    wide(QStringLiteral("chat-list-keyboard-") + QLatin1String(GetParam().name),
         [&](QQuickItem &root) {
             // The list has to settle on the first rows before they change, since the point is
             // what becomes of its current row.
             settleRows(root);
             GetParam().after(in);
             model->rebuild();
             settleRows(root);
             // The focus enters only after the change. Whatever the list kept as its current row
             // from before must not draw the focus to a missing row or one far out of view.
             tabIntoTheList(root);
             QQuickItem *entered = focusedRow(root);
             ASSERT_NE(entered, nullptr) << "the focus is on no row";
             EXPECT_TRUE(seen(root, entered)) << entered->objectName().toStdString() << " is off screen";
             // The name is kept and not the pointer, because a list may destroy or reuse its row
             // items while it scrolls.
             const QString first = entered->objectName();
             sendKey(*root.window(), Qt::Key_Down);
             settleRows(root);
             QQuickItem *next = focusedRow(root);
             ASSERT_NE(next, nullptr) << "Down left no row focused";
             // Down must move to another row, and that row must be in sight too; staying on the
             // same row would pass the visibility check by itself.
             EXPECT_NE(next->objectName(), first);
             EXPECT_TRUE(seen(root, next)) << next->objectName().toStdString() << " is off screen";
         },
         [](QQuickItem &) {});
}

TEST_F(ChatListRender, UpAndDownKeepTheRowTheyReachInSight)
{
    chatsSection();
    // Forty rows of 60 make 2400 in height against a window of 720, so fifteen steps have to
    // scroll the list.
    in.chats = numberedChats(QStringLiteral("c"), 40);
    // Removed so that the list starts with the numbered chats alone and a count of steps equals a
    // chat number.
    in.threads.clear();
    makeModel();
    wide(QStringLiteral("chat-list-keyboard-walk"),
         [&](QQuickItem &root) {
             settleRows(root);
             tabIntoTheList(root);
             // Settled after each key, so the scrolling for one step is finished before the next
             // key arrives.
             for (int step = 0; step < 15; ++step) {
                 sendKey(*root.window(), Qt::Key_Down);
                 settleRows(root);
             }
             QQuickItem *down = focusedRow(root);
             ASSERT_NE(down, nullptr);
             // Tab lands on the first chat, c0, so fifteen steps down end on c15.
             EXPECT_EQ(down->objectName(), QStringLiteral("chat-row-c15"));
             EXPECT_TRUE(seen(root, down));
             // The same number of steps back must end on the first row. On the way up the strip
             // opens again above the rows and could cover the one that has the focus.
             for (int step = 0; step < 15; ++step) {
                 sendKey(*root.window(), Qt::Key_Up);
                 settleRows(root);
             }
             QQuickItem *up = focusedRow(root);
             ASSERT_NE(up, nullptr);
             EXPECT_EQ(up->objectName(), QStringLiteral("chat-row-c0"));
             // Wholly below the strip, not under it.
             EXPECT_GE(sceneRect(up).top(), sceneRect(findItem(root, "chat-search-collapse")).bottom() - 0.5);
         },
         [](QQuickItem &) {});
}

// Three ways for the current row to lose its place. In "replaced" no key survives, cache0 giving
// way to server0. In "people-first" the rows stay but forty chats push them down. In "sent-down"
// the current row itself moves away.
INSTANTIATE_TEST_SUITE_P(
    ChatListRender, RowsUnderTheCurrentRow,
    ::testing::Values(
        RowsArrival{"replaced",
                    [](ChatListPaneInputs &in) { in.chats = numberedChats(QStringLiteral("cache"), 40); },
                    [](ChatListPaneInputs &in) { in.chats = numberedChats(QStringLiteral("server"), 40); }},
        RowsArrival{"people-first",
                    [](ChatListPaneInputs &in) {
                        // Leaves the people as the only rows, so the list's current row is a
                        // person when the chats arrive above.
                        in.chats.clear();
                        in.threads.clear();
                        in.contacts.clear();
                        // The number in the id is padded to two digits, p00 to p29, so that
                        // sorting the ids as text keeps them in number order.
                        for (int n = 0; n < 30; ++n)
                            in.contacts.push_back(colleague(QStringLiteral("p%1").arg(n, 2, 10, QLatin1Char('0')),
                                                            QStringLiteral("Коллега %1").arg(n),
                                                            PresenceStatus::online));
                    },
                    [](ChatListPaneInputs &in) { in.chats = numberedChats(QStringLiteral("server"), 40); }},
        RowsArrival{"sent-down",
                    [](ChatListPaneInputs &in) {
                        in.chats = numberedChats(QStringLiteral("c"), 40);
                        in.threads.clear();
                    },
                    [](ChatListPaneInputs &in) {
                        // Moves the first chat to the end and the others up by one: c1 now leads
                        // and c0 is last, 39 rows further down. The set of keys stays the same, so
                        // the list can still find its old row, far off screen.
                        std::rotate(in.chats.begin(), in.chats.begin() + 1, in.chats.end());
                    }}),
    [](const ::testing::TestParamInfo<RowsArrival> &info) {
        // GoogleTest allows letters, digits and underscores in a parameter's name, so
        // "people-first" becomes "people_first".
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
} // namespace quillora::test
