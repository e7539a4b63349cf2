// The chat list pane's rules without the home: states, filter, threads, people, the message
// section, the strip, the row values, the row menu, the swipe and the search hit rows.

#include "chat_list_pane_values.h"

#include "features/chats/domain/chat_row_view.h"
#include "features/chats/presentation/chat_list_pane_build.h"
#include "features/chats/presentation/chat_row_actions.h"
#include "features/chats/presentation/chat_row_presenter.h"
#include "features/chats/presentation/search_result_rules.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

using namespace std::chrono_literals;

// Flattens a build to its row keys in display order, so one comparison checks which rows exist and
// where they stand. Headers and control rows have keys too, such as threads-order, and so show up
// in the list.
QStringList keysOf(const ChatListPaneBuild &build)
{
    QStringList keys;
    for (const ChatListPaneRowPtr &row : build.rows)
        keys << row->key;
    return keys;
}

// Starts from an empty memo on every call, so nothing remembered from one build can hide a mistake
// in the next. A test that is about the memo itself calls buildChatListPane with its own instead.
ChatListPaneBuild buildOf(const ChatListPaneInputs &in)
{
    ChatListPaneMemo memo;
    return buildChatListPane(in, paneNow(), paneZone(), memo);
}

// The smallest inputs for a wide pane: no chats, threads or people and no callbacks. Tests add
// what their case needs, so a row in the result comes from the test that asked for it.
ChatListPaneInputs wideInputs()
{
    ChatListPaneInputs in;
    in.title = QStringLiteral("Чаты");
    in.width = 320;
    return in;
}

// --- states ---------------------------------------------------------------------------------

TEST(ChatListPaneRules, StatesAndTheirPrecedence)
{
    // One input change and the state it must lead to. The setter gets fresh wide inputs, so a case
    // states just its difference from an empty pane.
    struct Case {
        const char *name;
        std::function<void(ChatListPaneInputs &)> set;
        PaneState state;
        QString text;
    };
    // Built once and captured by value in the case that lists it, which keeps the shared item
    // alive for as long as the table is.
    const ChatListItemPtr group = shared(withMessage(chatItem("g", ChatKind::group, "Команда"),
                                                     "u2", "Привет"));
    // The rows go up in precedence. Flags are added on top of the earlier ones, so a case passes
    // only if the stronger condition wins: with both loading flags and the search flag set, the
    // text must be the search one.
    const std::vector<Case> cases{
        {"nothing", [](auto &) {}, PaneState::emptyLine, "Чатов пока нет"},
        {"query, nothing", [](auto &in) { in.query = " x "; }, PaneState::emptyLine,
         "Ничего не найдено"},
        {"chats loading", [](auto &in) { in.chatsLoading = true; }, PaneState::loading,
         "Загружаем чаты…"},
        {"contacts loading wins",
         [](auto &in) { in.chatsLoading = in.contactsLoading = true; }, PaneState::loading,
         "Загружаем чаты и контакты…"},
        {"searching wins",
         [](auto &in) { in.chatsLoading = in.contactsLoading = in.searchingContacts = true; },
         PaneState::loading, "Ищем…"},
        {"search error over directory error",
         [](auto &in) {
             // Both errors are set at once, since with one of them alone the order between the two
             // would go untested.
             in.contactSearchError = "Поиск не удался";
             in.directoryError = "Каталог недоступен";
         },
         PaneState::notice, "Поиск не удался"},
        {"directory error", [](auto &in) { in.directoryError = "Каталог недоступен"; },
         PaneState::notice, "Каталог недоступен"},
        {"error with a chat listed",
         [group](auto &in) {
             // The directory error is still set here, but one listed chat is enough to make the
             // state a list with an empty status text. Errors take over the pane when there is
             // nothing else to show.
             in.chats = {group};
             in.directoryError = "Каталог недоступен";
         },
         PaneState::list, ""},
        {"people only", [](auto &in) { in.contacts = {person("u3", "Вера")}; }, PaneState::list,
         ""},
        {"threads section empty",
         [](auto &in) {
             // The section's own empty text together with a hint gives the card instead of the
             // single line. The text replaces the default "Чатов пока нет".
             in.emptyText = "Веток пока нет";
             in.hint = "Наведите на сообщение в группе и нажмите значок ветки.";
         },
         PaneState::emptyCard, "Веток пока нет"},
        {"threads section, query",
         [](auto &in) {
             // The same section with a query: an empty result is then about the search, so the
             // card gives way to the plain line and the section's own text is not used.
             in.emptyText = "Веток пока нет";
             in.hint = "Подсказка";
             in.query = "a";
         },
         PaneState::emptyLine, "Ничего не найдено"},
    };
    // Inputs are made anew inside the loop, so a flag set by one case can't reach the next. The
    // case name is streamed because the line number of a failure is the same for the whole table.
    for (const Case &c : cases) {
        ChatListPaneInputs in = wideInputs();
        c.set(in);
        const ChatListPaneBuild build = buildOf(in);
        EXPECT_EQ(build.status.state, c.state) << c.name;
        EXPECT_EQ(build.status.text, c.text) << c.name;
    }
}

// Covers two filters that work together: the title match on the trimmed query, and the rule that a
// direct chat without a last message stays out of the list, with or without a query.
TEST(ChatListPaneRules, QueryFiltersTitlesTrimmedInAnyCaseAndDirectChatsNeedAMessage)
{
    ChatListPaneInputs in = wideInputs();
    // The group and the channel have messages and the direct chat has none, so the direct chat is
    // missing from the first result even though the query is empty.
    in.chats = {shared(withMessage(chatItem("g", ChatKind::group, "Наша Команда"), "u2", "a")),
                shared(withMessage(chatItem("c", ChatKind::channel, "Новости"), "u2", "b")),
                shared(chatItem("d", ChatKind::direct, "Глеб"))};
    EXPECT_EQ(keysOf(buildOf(in)), (QStringList{"chat-row-g", "chat-row-c"}));
    // Trimmed and compared without case, this is "ком", which is found inside "Наша Команда" and
    // not in "Новости". The match is in the middle of the title, so a prefix comparison would fail
    // here.
    in.query = "  КОМ ";
    EXPECT_EQ(keysOf(buildOf(in)), (QStringList{"chat-row-g"}));
    // The title matches exactly apart from case, yet the chat has no message and stays hidden, so
    // the pane reports that nothing was found.
    in.query = "глеб";
    EXPECT_EQ(buildOf(in).status.text, "Ничего не найдено");
}

// --- threads --------------------------------------------------------------------------------

TEST(ChatListPaneRules, ThreadsMergeInListOrderAndWaitForMoreChatPages)
{
    // Taken once so that the activities below are plain offsets from one instant, and equal
    // offsets give exactly equal times.
    const Instant now = paneNow();
    ChatListPaneInputs in = wideInputs();
    // The chats are given newest first, one to three hours old. The merge places threads between
    // them by activity.
    in.chats = {shared(chatItem("a", ChatKind::group, "A", now - 1h)),
                shared(chatItem("b", ChatKind::group, "B", now - 2h)),
                shared(chatItem("c", ChatKind::group, "C", now - 3h))};
    // At five hours the thread is older than the last loaded chat, which is what makes its place
    // uncertain while more chat pages may come.
    in.threads = {shared(threadItem("t-old", "Старая", now - 5h, "a"))};
    // With more pages to load, chats between three and five hours old could still arrive above the
    // thread. It is held back, so that it does not sit at the end and then jump down as pages come
    // in.
    in.moreChats = true;
    EXPECT_EQ(keysOf(buildOf(in)), (QStringList{"chat-row-a", "chat-row-b", "chat-row-c"}));
    in.query = "а"; // Cyrillic: matches the thread's title only
    // More chat pages are still pending here, but a query lifts the wait: the matching thread is
    // shown at once. The chats drop out because their titles are Latin letters.
    EXPECT_EQ(keysOf(buildOf(in)), (QStringList{"chat-row-t-old"}));
    in.query.clear();
    // Once the last page is in, no chat can come between, so the five hour old thread takes its
    // place after the three hour old chat.
    in.moreChats = false;
    EXPECT_EQ(keysOf(buildOf(in)).last(), "chat-row-t-old");

    // A pinned thread sorts among the pinned chats; equal activity goes by id.
    ChatListItem pinnedChat = chatItem("p", ChatKind::group, "P", now - 10h);
    // Both pinned items are older than every unpinned chat, so they can lead the list only through
    // the pin and not through their activity.
    pinnedChat.pinned = true;
    ChatListItem pinnedThread = threadItem("t-pin", "Закреплённая", now - 9h, "a");
    pinnedThread.pinned = true;
    in.chats.prepend(shared(pinnedChat));
    // The thread b0 has the same activity as chat b, two hours ago. The tie is settled by id, and
    // "b" sorts before "b0", so the chat comes first; without a tie rule their order could change
    // between builds.
    in.threads = {shared(pinnedThread), shared(threadItem("b0", "Ровня", now - 2h, "a"))};
    // Among the pinned, the nine hour old thread comes before the ten hour old chat. After them
    // the list runs by activity: 1h, 2h, 2h, 3h.
    EXPECT_EQ(keysOf(buildOf(in)),
              (QStringList{"chat-row-t-pin", "chat-row-p", "chat-row-a", "chat-row-b",
                           "chat-row-b0", "chat-row-c"}));
}

// Threads are ordered by activity first, and a group takes the place of its first thread in that
// order. The newest thread, b1, therefore puts group gb ahead of ga, although ga's threads come
// first in the input.
TEST(ChatListPaneRules, GroupedThreadsFollowTheirGroupsInOrderOfFirstAppearance)
{
    const Instant now = paneNow();
    ChatListPaneInputs in = wideInputs();
    // Three kinds of parent: ga has two threads, gb has one, and the last thread names no group.
    in.threads = {shared(threadItem("a1", "A1", now - 3h, "ga")),
                  shared(threadItem("a2", "A2", now - 4h, "ga")),
                  shared(threadItem("b1", "B1", now - 1h, "gb")),
                  shared(threadItem("n1", "N1", now - 6h, std::nullopt))};
    in.threadsByGroup = true;
    in.setThreadsByGroup = [](bool) {};
    // The two lookups split the groups between them: ga is known here by its stored title alone,
    // while gb is found as a listed row through rowById. Each header below thus shows which source
    // its text came from.
    in.parentTitleOf = [](const QString &id) -> std::optional<QString> {
        return id == "ga" ? std::optional<QString>("Группа A") : std::nullopt;
    };
    const ChatListItemPtr groupB = shared(chatItem("gb", ChatKind::group, "Группа B"));
    in.rowById = [groupB](const QString &id) { return id == "gb" ? groupB : nullptr; };
    const ChatListPaneBuild build = buildOf(in);
    // The thread without a parent gets a header as well, whose key ends in an empty group id. It
    // comes last because its thread, six hours old, is the oldest.
    EXPECT_EQ(keysOf(build),
              (QStringList{"threads-order", "thread-group-gb", "chat-row-b1", "thread-group-ga",
                           "chat-row-a1", "chat-row-a2", "thread-group-", "chat-row-n1"}));
    const auto &rows = build.rows;
    EXPECT_TRUE(rows[0]->first); // grouped is the selected option
    EXPECT_EQ(rows[1]->text, "Группа B");
    // The flag marks the first group header, not the first row of the build: the order control
    // stands above it at index 0. The header at index 3 must have it unset.
    EXPECT_TRUE(rows[1]->first);
    EXPECT_EQ(rows[3]->text, "Группа A");
    EXPECT_EQ(rows[3]->count, 2);
    EXPECT_FALSE(rows[3]->first);
    EXPECT_EQ(rows[3]->row.groupPicture, GroupPicture::initials); // stored title, not listed
    // With neither a listed row nor a stored title, the header falls back to a general word and
    // draws no group picture.
    EXPECT_EQ(rows[6]->text, "Группа");
    EXPECT_EQ(rows[6]->row.groupPicture, GroupPicture::none);
    // Inside a group a thread row does not name it.
    EXPECT_TRUE(rows[4]->row.groupInTitle.isEmpty());
}

// --- people and messages --------------------------------------------------------------------

TEST(ChatListPaneRules, PeopleAreSortedAlphabeticallyOnlyWhenTheyChange)
{
    ChatListPaneInputs in = wideInputs();
    // Two people share the name "Вера", so their order is decided by id: u1 before u3, though the
    // input has them the other way round.
    in.contacts = {person("u9", "Яна"), person("u3", "Вера"), person("u1", "Вера")};
    // Marks one person as having a chat being opened. After sorting u3 is at index 1, and that row
    // must be the busy one, which shows the mark follows the id and not the input position.
    in.openingContactIds = {"u3"};
    // One memo serves all three builds, since it is the memo that counts the sorts and remembers
    // the last result.
    ChatListPaneMemo memo;
    const ChatListPaneBuild build = buildChatListPane(in, paneNow(), paneZone(), memo);
    EXPECT_EQ(keysOf(build), (QStringList{"contact-u1", "contact-u3", "contact-u9"}));
    EXPECT_TRUE(build.rows[1]->busy);
    // The people are unchanged, so this build must reuse the sorted list and leave the count at
    // one.
    buildChatListPane(in, paneNow(), paneZone(), memo);
    EXPECT_EQ(memo.sorts(), 1);
    // Removing a person changes the list, so the remembered order no longer applies and the next
    // build sorts a second time.
    in.contacts.pop_back();
    buildChatListPane(in, paneNow(), paneZone(), memo);
    EXPECT_EQ(memo.sorts(), 2);
}

TEST(ChatListPaneRules, MessageSectionStates)
{
    // Describes one state of the message search. The setter runs after the common inputs are
    // filled in, so a case can also take the query away again.
    struct Case {
        const char *name;
        std::function<void(ChatListPaneInputs &)> set;
        QStringList texts; // of the section's rows after the chat row
    };
    // The section appears when there is something to say under a query: a search in progress, an
    // error or hits. An idle search without hits adds no rows, not even the title.
    const std::vector<Case> cases{
        {"no query", [](auto &in) { in.query.clear(); in.searchingMessages = true; }, {}},
        {"busy", [](auto &in) { in.searchingMessages = true; }, {"Сообщения", "Ищем в переписке…"}},
        {"idle, nothing", [](auto &) {}, {}},
        {"error", [](auto &in) { in.messageSearchError = "Сеть недоступна"; },
         {"Сообщения", "Сеть недоступна"}},
        {"hits and more",
         [](auto &in) {
             // The first hit has a sender that can be named, so its header joins chat and person.
             // The second gets no sender below and shows the chat title alone.
             in.messageResults = {hit("g", "m1", "ком"), hit("x", "m2", "ком")};
             in.moreResults = true;
         },
         {"Сообщения", "Команда · Борис", "Чат", "Прокрутите, чтобы найти ещё"}},
        {"loading more",
         [](auto &in) {
             // With hits already listed, a running search changes the last row from the scroll
             // prompt to "Ищем ещё…"; the hits stay in place.
             in.messageResults = {hit("g", "m1", "ком")};
             in.moreResults = in.searchingMessages = true;
         },
         {"Сообщения", "Команда · Борис", "Ищем ещё…"}},
    };
    for (const Case &c : cases) {
        ChatListPaneInputs in = wideInputs();
        // The chat's title matches "ком", so it stays listed as row 0 in every case, including the
        // one that clears the query.
        in.chats = {shared(withMessage(chatItem("g", ChatKind::group, "Команда"), "u2", "a"))};
        in.query = "ком";
        in.resultChatTitle = [](const QString &id) {
            return id == "g" ? QStringLiteral("Команда") : QStringLiteral("Чат");
        };
        in.userName = [](const QString &) { return std::optional<QString>("Борис"); };
        c.set(in);
        // hit() leaves the sender unset, so it is filled in here, after the setter has put the
        // hits in place.
        for (MessageSearchResult &r : in.messageResults)
            r.senderId = r.chatId == "g" ? std::optional<QString>("u2") : std::nullopt;
        in.userName = [](const QString &id) -> std::optional<QString> {
            return id == "u2" ? std::optional<QString>("Борис") : std::nullopt;
        };
        const ChatListPaneBuild build = buildOf(in);
        QStringList texts;
        // Starts at 1 to skip the chat row, leaving the section's rows alone to compare.
        for (std::size_t i = 1; i < build.rows.size(); ++i)
            texts << build.rows[i]->text;
        EXPECT_EQ(texts, c.texts) << c.name;
    }
}

// --- the strip and paging -------------------------------------------------------------------

TEST(ChatListPaneRules, SearchStripFollowsTheOffset)
{
    // The expected geometry of the strip at one scroll offset. The query flag stands for a search
    // in progress, which holds the strip open.
    struct Case {
        double offset;
        bool query;
        double height;
        double opacity;
        double scale;
        bool input;
    };
    // The height is 56 minus the offset, held between 0 and 56. The opacity falls twice as fast
    // and is gone at 28, and the scale goes from 1 to 0.72 over the full 56: at 14 that gives 42,
    // 0.5 and 0.93. An overscroll of -10 counts as 0, and a query at 56 keeps the strip fully
    // open.
    const std::vector<Case> cases{
        {0, false, 56, 1, 1, true},
        {14, false, 42, 0.5, 0.93, true},
        {28, false, 28, 0, 0.86, true},
        {44.8, false, 11.2, 0, 0.776, true},
        {56, false, 0, 0, 0.72, false},
        {-10, false, 56, 1, 1, true},
        {56, true, 56, 1, 1, true},
        {80, false, 0, 0, 0.72, false},
    };
    for (const Case &c : cases) {
        const SearchStrip strip = searchStripAt(c.offset, c.query);
        // Compared with a tolerance because values such as 11.2 and 0.776 have no exact binary
        // form.
        EXPECT_NEAR(strip.height, c.height, 1e-9) << c.offset;
        EXPECT_NEAR(strip.contentOpacity, c.opacity, 1e-9) << c.offset;
        EXPECT_NEAR(strip.scale, c.scale, 1e-9) << c.offset;
        EXPECT_EQ(strip.acceptsInput, c.input) << c.offset;
    }
    // Just past 80 % collapsed the strip stops taking input.
    EXPECT_FALSE(searchStripAt(44.9, false).acceptsInput);
}

TEST(ChatListPaneRules, PagingAsksEverySourceWithMoreBelow200Px)
{
    // 1000 - 801 leaves 199, inside the limit, so all three sources are asked. The next line
    // leaves exactly 200 and asks none: the limit itself is outside.
    EXPECT_EQ(pagingRequests(1000, 801, true, true, true), (PagingRequests{true, true, true}));
    EXPECT_EQ(pagingRequests(1000, 800, true, true, true), (PagingRequests{}));
    // Well within the limit, the flags pass through one by one, so a source without more pages is
    // not asked because another one has them.
    EXPECT_EQ(pagingRequests(1000, 900, false, true, false), (PagingRequests{false, true, false}));
}

// --- the row --------------------------------------------------------------------------------

ChatRowValues present(const ChatListItem &chat, bool dense = true,
                      std::function<void(ChatRowInputs &)> more = {})
{
    // Fills in what the pane would supply for a plain row: the fixed clock and zone, so time
    // labels do not depend on the day or the machine.
    ChatRowInputs in;
    in.chat = shared(chat);
    in.now = paneNow();
    in.zone = paneZone();
    in.dense = dense;
    // The presenter takes the sender's name as a separate input and not from the message, so the
    // name stored with the test message is handed over here.
    if (chat.lastMessage)
        in.senderName = chat.lastMessage->senderName;
    // Runs last, so a test can override the defaults above as well as add a parent or a peer.
    if (more)
        more(in);
    return presentChatRow(in);
}

TEST(ChatRowPresenter, PreviewLines)
{
    // A group message with a known sender, the base for the draft cases, which copy it and so
    // differ in the draft alone.
    const ChatListItem group = withMessage(chatItem("g", ChatKind::group, "Команда"), "u2",
                                           "Созвон в 12", QStringLiteral("Борис"));
    ChatListItem drafted = group;
    // The spaces on both sides are there to be trimmed: the preview must read "ответить". The
    // blank draft below trims to nothing and counts as no draft, so the message shows again.
    drafted.draft = ChatDraft{.text = QStringLiteral("  ответить  ")};
    ChatListItem blankDraft = group;
    blankDraft.draft = ChatDraft{.text = QStringLiteral("   ")};
    // The sender's name is known here too, which makes the missing prefix meaningful: in a direct
    // chat the author is not named.
    const ChatListItem direct = withMessage(chatItem("d", ChatKind::direct, "Борис"), "u2", "Привет",
                                            QStringLiteral("Борис"));
    struct Case {
        const char *name;
        ChatRowValues v;
        QString prefix, text, author;
    };
    // The author moves with the density: a prefix on the one preview line when wide, a line of its
    // own when compact. A thread says that it belongs to a group only while the group's name is
    // unknown; with the name known, the reply count stands alone.
    const std::vector<Case> cases{
        {"wide group", present(group), "Борис: ", "Созвон в 12", ""},
        {"compact group", present(group, false), "", "Созвон в 12", "Борис"},
        {"draft", present(drafted), "Черновик: ", "ответить", ""},
        {"blank draft", present(blankDraft), "Борис: ", "Созвон в 12", ""},
        {"direct", present(direct), "", "Привет", ""},
        {"no message", present(chatItem("e", ChatKind::group, "Пусто")), "", "Нет сообщений", ""},
        {"thread, group unknown",
         present(threadItem("t", "Т", paneNow(), "g")), "", "Ветка в группе · Нет ответов", ""},
        {"thread, group known",
         present(threadItem("t", "Т", paneNow(), "g", 5), true,
                 [](ChatRowInputs &in) { in.parentTitle = "Команда"; }),
         "", "5 ответов", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.v.previewPrefix, c.prefix) << c.name;
        EXPECT_EQ(c.v.previewText, c.text) << c.name;
        EXPECT_EQ(c.v.author, c.author) << c.name;
    }
    EXPECT_TRUE(present(drafted).draftPrefix);
    EXPECT_TRUE(present(group).fade);
    EXPECT_FALSE(present(group, false).fade);
    EXPECT_FALSE(present(group, false).thirdLine); // the author line is its third line
    EXPECT_TRUE(present(direct, false).thirdLine);
    // Russian has three plural forms chosen by the number's ending. 11 ends in 1 but takes the
    // third form, so a rule based on the last digit alone would give "11 ответ".
    EXPECT_EQ(threadRepliesLabel(1), "1 ответ");
    EXPECT_EQ(threadRepliesLabel(3), "3 ответа");
    EXPECT_EQ(threadRepliesLabel(11), "11 ответов");
}

TEST(ChatRowPresenter, BadgesMutesAndMarks)
{
    // One unread count with its badge text and whether the badge is drawn as a pill.
    struct Case {
        qint64 count;
        QString text;
        bool pill;
    };
    // The counts sit on both sides of the two limits: 9 to 10, where a second digit turns the
    // circle into a pill, and 99 to 100, where the text stops growing and reads "99+".
    for (const Case &c : std::vector<Case>{{9, "9", false}, {10, "10", true}, {99, "99", true},
                                           {100, "99+", true}}) {
        ChatListItem chat = chatItem("g", ChatKind::group, "Команда");
        chat.unreadCount = c.count;
        const ChatRowValues v = present(chat);
        EXPECT_EQ(v.unreadText, c.text);
        EXPECT_EQ(v.unreadPill, c.pill);
        EXPECT_TRUE(v.hasBadges);
    }
    // Carries every mark at once, because the accessible description lists them in a fixed order
    // that a chat with a single mark could not check.
    ChatListItem muted = chatItem("m", ChatKind::group, "Флудилка");
    muted.muted = true;
    muted.unreadCount = 3;
    muted.mentionCount = 1;
    muted.pinned = true;
    ChatRowValues v = present(muted);
    EXPECT_TRUE(v.muted);
    EXPECT_TRUE(v.mention);
    // The name joins title, preview and unread count, while the marks go into the description. A
    // screen reader thus reads the essentials first.
    EXPECT_EQ(v.accessibleName, "Флудилка — Нет сообщений — непрочитанных: 3");
    EXPECT_TRUE(v.accessibleDescription.startsWith("Закреплён, Без звука, Вас упомянули"));
    // The muted flag is still set, but its end lies a minute in the past, so the row reads as not
    // muted. A minute ahead it is muted again, and with no end at all, as above, the mute simply
    // holds.
    muted.muteUntil = paneNow() - 1min;
    EXPECT_FALSE(present(muted).muted);
    muted.muteUntil = paneNow() + 1min;
    EXPECT_TRUE(present(muted).muted);
}

TEST(ChatRowPresenter, AChatOfAnotherWorkspaceCarriesItsHostForTheMark)
{
    struct Case {
        const char *name;
        // Kept as raw JSON and not as bool, so that a case can supply a value of the wrong type.
        Json external;
        Json host;
        bool isExternal;
        QString hostName;
        // What a screen reader hears of the mark: the row's description opens with it.
        QString heard;
    };
    // The external flag decides and the host merely names: a host without the flag gives no mark,
    // and the flag without a usable host name gives the general wording. The string "true" is not
    // a boolean and does not count.
    const std::vector<Case> cases{
        {"named host", true, Json{{"id", "w2"}, {"name", "Северный офис"}}, true, "Северный офис",
         "Группа пространства «Северный офис»"},
        {"blank host name", true, Json{{"id", "w2"}, {"name", "  "}}, true, "",
         "Группа другого пространства"},
        {"no host", true, nullptr, true, "", "Группа другого пространства"},
        {"own chat naming a host", false, Json{{"id", "w2"}, {"name", "Север"}}, false, "", ""},
        {"not a boolean", "true", Json{{"id", "w2"}, {"name", "Север"}}, false, "", ""},
    };
    for (const Case &c : cases) {
        ChatListItem chat = chatItem("x", ChatKind::group, "Партнёры");
        chat.json["external"] = c.external;
        // For a null host the key is left out entirely, so the "no host" case tests an absent
        // field and not one holding null.
        if (!c.host.is_null())
            chat.json["hostWorkspace"] = c.host;
        const ChatRowValues v = present(chat);
        EXPECT_EQ(v.external, c.isExternal) << c.name;
        EXPECT_EQ(v.hostWorkspaceName, c.hostName) << c.name;
        // The host is carried in a field of its own and must not be mixed into the title.
        EXPECT_EQ(v.title, "Партнёры") << c.name;
        if (c.heard.isEmpty())
            EXPECT_FALSE(v.accessibleDescription.contains("пространства")) << c.name;
        else
            EXPECT_TRUE(v.accessibleDescription.startsWith(c.heard)) << c.name;
    }
}

TEST(ChatRowPresenter, PicturesAndTimes)
{
    const Instant now = paneNow();
    // Threads: the listed group's initials, the stored title's, or the plain disc.
    const ChatListItem thread = threadItem("t", "Т", now, "g");
    // Passed as the parent chat below, this is the listed group, the first source for the picture
    // on a thread's row.
    const ChatListItemPtr group = shared(chatItem("g", ChatKind::group, "Команда"));
    ChatRowValues v = present(thread, true, [group](ChatRowInputs &in) { in.parentChat = group; });
    EXPECT_EQ(v.picture, RowPicture::threadOnGroup);
    EXPECT_EQ(v.groupInitials, chatInitials("Команда"));
    // The badge's size depends on the density: 17 in the wide row here, 24 in the compact row
    // below.
    EXPECT_EQ(v.threadBadge, 17);
    // A title of spaces counts as no title, so there are no initials to draw and the thread falls
    // back to its plain disc.
    v = present(thread, false, [](ChatRowInputs &in) { in.parentTitle = "  "; });
    EXPECT_EQ(v.picture, RowPicture::threadDisc);
    EXPECT_EQ(v.threadBadge, 24);
    v = present(thread, true, [](ChatRowInputs &in) { in.parentTitle = "Релиз"; });
    EXPECT_EQ(v.picture, RowPicture::threadOnGroup);
    // With the title alone, and no listed chat, the row still names the group beside its own
    // title.
    EXPECT_EQ(v.groupInTitle, "Релиз");

    // A direct chat shows the peer, with a presence dot also when offline.
    WorkspaceUser boris = person("u2", "Борис Иванов");
    boris.presence = PresenceStatus::offline;
    // The chat's own title is "d"; the expected title is the peer's name, so the peer must win
    // over what the chat stores.
    v = present(chatItem("d", ChatKind::direct, "d"), true, [boris](ChatRowInputs &in) {
        in.peer = boris;
    });
    EXPECT_EQ(v.title, "Борис Иванов");
    EXPECT_TRUE(v.presenceDot);
    EXPECT_EQ(v.presence, "offline");
    // A group has no single peer, so it shows no presence dot.
    EXPECT_FALSE(present(chatItem("g", ChatKind::group, "Г")).presenceDot);

    // The clock stands at 12:00 on 10 March: an hour back is the same day and shows a time, 24
    // hours back is the day before and shows the word, and 72 hours back is 7 March and shows day
    // and month.
    EXPECT_EQ(present(chatItem("a", ChatKind::group, "A", now - 1h)).timeLabel, "11:00");
    EXPECT_EQ(present(chatItem("a", ChatKind::group, "A", now - 24h)).timeLabel, "Вчера");
    EXPECT_EQ(present(chatItem("a", ChatKind::group, "A", now - 72h)).timeLabel, "07.03");
}

// --- the row's actions ----------------------------------------------------------------------

TEST(ChatRowActions, MenuByKindPinMuteAndPlatform)
{
    // Every action is on offer here, so an entry missing from a menu below is left out by the
    // chat's kind or by the last argument.
    const ChatRowActionsOffered all{true, true, true, true, true};
    // Reduces a menu to its labels, which shows both the choice of entries and their order.
    const auto labels = [](const QList<ChatRowMenuEntry> &entries) {
        QStringList out;
        for (const ChatRowMenuEntry &e : entries)
            out << e.label;
        return out;
    };
    ChatListItem group = chatItem("g", ChatKind::group, "Команда");
    EXPECT_EQ(labels(chatRowMenu(group, paneNow(), all, true)),
              (QStringList{"Закрепить", "Отключить уведомления", "В архив", "Выйти из группы"}));
    // The last argument is false here, and that removes the mute entry while the other three keep
    // their order.
    EXPECT_EQ(labels(chatRowMenu(group, paneNow(), all, false)),
              (QStringList{"Закрепить", "В архив", "Выйти из группы"}));
    // Setting both flags turns the first two entries into their opposites; the position of each
    // entry stays the same, so the checks by index below hold.
    group.pinned = group.muted = true;
    const QList<ChatRowMenuEntry> pinned = chatRowMenu(group, paneNow(), all, true);
    EXPECT_EQ(labels(pinned), (QStringList{"Открепить", "Включить уведомления", "В архив",
                                           "Выйти из группы"}));
    EXPECT_EQ(pinned[0].icon, 58038);
    // The last entry, leaving the group, is marked as dangerous.
    EXPECT_TRUE(pinned[3].danger);
    // A mute that ended before the build reads as not muted.
    group.muteUntil = paneNow() - 1s;
    EXPECT_EQ(chatRowMenu(group, paneNow(), all, true)[1].label, "Отключить уведомления");
    // A direct chat has no group to leave, so its last entry deletes the chat instead.
    EXPECT_EQ(labels(chatRowMenu(chatItem("d", ChatKind::direct, "Борис"), paneNow(), all, true)),
              (QStringList{"Закрепить", "Отключить уведомления", "В архив", "Удалить чат"}));
    // A thread gets no menu even with every action offered. The line after it shows the other way
    // to an empty menu: a group for which no action is offered.
    EXPECT_TRUE(chatRowMenu(threadItem("t", "Т", paneNow(), "g"), paneNow(), all, true).isEmpty());
    EXPECT_TRUE(chatRowMenu(group, paneNow(), ChatRowActionsOffered{}, true).isEmpty());
}

// The offset is negative for a swipe to the left and is compared as a share of the row's width:
// with a width of 100, -34 falls short and -35 is just enough. A cancelled swipe does not toggle,
// however far it went.
TEST(ChatRowActions, SwipeTogglesFrom35PercentUnlessCancelled)
{
    EXPECT_FALSE(silenceSwipeToggles(-34, 100, false));
    EXPECT_TRUE(silenceSwipeToggles(-35, 100, false));
    EXPECT_TRUE(silenceSwipeToggles(-100, 100, false));
    EXPECT_FALSE(silenceSwipeToggles(-80, 100, true));
    // A row that has not been laid out has width 0. Without a rule of its own, the threshold would
    // be 0 too and an untouched row would count as swiped.
    EXPECT_FALSE(silenceSwipeToggles(0, 0, false));
    // Either condition is enough to let the swipe start; it is refused when both are false.
    EXPECT_FALSE(silenceSwipeStartsWith(false, false));
    EXPECT_TRUE(silenceSwipeStartsWith(true, false));
    EXPECT_TRUE(silenceSwipeStartsWith(false, true));
}

// --- search hits ----------------------------------------------------------------------------

TEST(SearchResultRules, SnippetRuns)
{
    // Writes emphasised runs between asterisks, so the expected lists show both where the text was
    // cut and which pieces stand out.
    const auto runs = [](const QString &text, QList<SnippetHighlight> highlights) {
        QStringList out;
        for (const SnippetRun &run : snippetRuns(MessageSnippet{text, std::move(highlights)}))
            out << (run.emphasised ? "*" + run.text + "*" : run.text);
        return out;
    };
    EXPECT_EQ(runs("просто текст", {}), (QStringList{"просто текст"}));
    // The highlight ranges are half open: {0, 5} covers the five letters of "релиз", and the space
    // after it belongs to the next run. A highlight at the very start or end must not leave an
    // empty run beside it.
    EXPECT_EQ(runs("релиз готов", {{0, 5}}), (QStringList{"*релиз*", " готов"}));
    EXPECT_EQ(runs("готов релиз", {{6, 11}}), (QStringList{"готов ", "*релиз*"}));
    // Highlights that touch stay two runs and are not joined; the unmarked remainder follows as a
    // third.
    EXPECT_EQ(runs("абвгд", {{0, 2}, {2, 4}}), (QStringList{"*аб*", "*вг*", "д"}));
    // A range that ends before it starts is ignored, and an end past the text is cut back to its
    // length: {4, 99} on five letters marks the last one.
    EXPECT_EQ(runs("абвгд", {{3, 1}, {4, 99}}), (QStringList{"абвг", "*д*"}));
    EXPECT_EQ(runs("абвгд", {{1, 4}, {2, 3}}), (QStringList{"а", "*бвг*", "*в*", "гд"}));
    // Markup in a message stays text.
    const QList<SnippetRun> hostile = snippetRuns(
        MessageSnippet{"<img src=\"http://x/y\"> & <b>", {{0, 5}}});
    // The highlight {0, 5} counts characters of the raw text, "<img " with its space. Cutting has
    // to come before escaping, since "&lt;" is longer than the sign it stands for and would shift
    // the offsets.
    EXPECT_EQ(snippetStyledText(hostile, "#123456"),
              "<b><font color=\"#123456\">&lt;img </font></b>src=&quot;http://x/y&quot;&gt; "
              "&amp; &lt;b&gt;");
    // Without a sender the header is the chat title alone, with no separator left hanging.
    EXPECT_EQ(searchResultHeader("Команда", std::nullopt), "Команда");
    EXPECT_EQ(searchResultHeader("Команда", QString("Борис")), "Команда · Борис");
}

TEST(SearchResultRules, ShortDateIsTheLocalDate)
{
    // 23:30 UTC is already 02:30 on 1 January 2005 in the pane's zone, so one instant gives two
    // dates and even two years.
    const Instant newYearsEve =
        Instant::fromDateTime(QDateTime(QDate(2004, 12, 31), QTime(23, 30), QTimeZone::utc()));
    // Day and month are padded to two digits but the year is not: 2005 gives "5", 2004 gives "4"
    // and 2026 gives "26".
    EXPECT_EQ(searchShortDate(newYearsEve, paneZone()), "01.01.5");
    EXPECT_EQ(searchShortDate(newYearsEve, QTimeZone::utc()), "31.12.4");
    EXPECT_EQ(searchShortDate(paneNow(), paneZone()), "10.03.26");
}

} // namespace
} // namespace quillora::test
