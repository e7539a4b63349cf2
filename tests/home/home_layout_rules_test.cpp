// The home's layout rules as tables: widths, the wide and compact pane choices in their order,
// the mini call overlay, the delivery mark of a row, the archive label, the section table of
// the rail and the bottom bar, their badges and the sliding pill.

#include "features/chats/domain/chat_list_item.h"
#include "features/home/presentation/home_layout_rules.h"
#include "features/home/presentation/home_sections.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

// The stored width is a wish and the window has the last word: the maximum is worked out first,
// then 320 is clamped between 220 and that maximum. The table's maximums fit the window width less
// 378, held between 220 and 440. At 800 that gives 422, so 320 is shown unchanged; at 599.9 it
// gives 221.9, which cuts 320 down; at 500 the raw 122 is lifted to 220.
TEST(HomeLayoutRules, WidthsDecideTheLayoutAndTheSidebar)
{
    // The rows at 599.9 and 600 pin the compact boundary: 600 itself is already wide. Both give a
    // maximum just above the minimum, so crossing the boundary does not make the sidebar jump.
    const struct {
        double width;
        bool compact;
        double maximum;
        double shown; // of a stored 320
    } cases[] = {
        {599.9, true, 221.9, 221.9},
        {600, false, 222, 222},
        {800, false, 422, 320},
        {1200, false, 440, 320},
        {500, true, 220, 220},
        {3000, false, 440, 320},
    };
    for (const auto &c : cases) {
        // The trace names the row in a failure message, and the EXPECT macros do not stop the
        // test, so one wrong width still lets the later rows run.
        SCOPED_TRACE(c.width);
        EXPECT_EQ(isCompactWidth(c.width), c.compact);
        EXPECT_DOUBLE_EQ(sidebarMaximum(c.width), c.maximum);
        EXPECT_DOUBLE_EQ(sidebarWidthFor(320, c.width), c.shown);
    }
    // A width below the minimum or above the maximum is clamped anew at each width.
    EXPECT_DOUBLE_EQ(sidebarWidthFor(100, 1200), 220);
    // The same stored 430 becomes 422 at 800 and stays 430 at 1200, where the maximum is 440. The
    // result depends on the two arguments alone, so a narrow window does not wear the stored width
    // down.
    EXPECT_DOUBLE_EQ(sidebarWidthFor(430, 800), 422);
    EXPECT_DOUBLE_EQ(sidebarWidthFor(430, 1200), 430);
}

// A drag step is the current width plus the pointer's movement, clamped between the 220 passed as
// the minimum and the row's maximum. 436 + 8 is 444 and reports 440, while 320 - 8 is 312 and
// passes through. Far overshoots such as -500 stop at the bound instead of being refused.
TEST(HomeLayoutRules, TheHandleReportsWidthsClampedToTheMinimumAndTheMaximum)
{
    const struct {
        double width, dx, maximum, reported;
    } cases[] = {
        {320, 10, 440, 330},
        {320, -8, 440, 312},
        {320, 500, 440, 440},
        {320, -500, 440, 220},
        {436, 8, 440, 440},
        // A home too narrow to resize: the maximum is the minimum.
        {220, 30, 220, 220},
        {220, -8, 220, 220},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " + " << c.dx);
        EXPECT_DOUBLE_EQ(sidebarDragWidth(c.width, c.dx, 220, c.maximum), c.reported);
    }
}

// In the wide layout both answers are false whatever the pane. In the compact one a page is open
// when there is a row, a contact is being opened, or the pane is something other than the
// conversation. The conversation page is the narrower question: it needs a row and the
// conversation pane together.
TEST(HomeLayoutRules, APageIsOpenOnlyInTheCompactLayout)
{
    const struct {
        bool compact, row, opening;
        HomePane pane;
        bool open, conversation;
    } cases[] = {
        {false, true, false, HomePane::conversation, false, false},
        {false, false, false, HomePane::archive, false, false},
        {true, false, false, HomePane::conversation, false, false},
        {true, true, false, HomePane::conversation, true, true},
        {true, false, true, HomePane::conversation, true, false},
        {true, false, false, HomePane::newChat, true, false},
        {true, true, false, HomePane::groupInfo, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.compact << c.row << c.opening << toName(c.pane).toStdString());
        EXPECT_EQ(isPageOpen(c.compact, c.row, c.opening, c.pane), c.open);
        // isConversationPage takes no opening flag: while a contact is still being opened a page
        // is open, but there is no conversation in it yet, which is the one row with open true, no
        // selected row and the conversation pane.
        EXPECT_EQ(isConversationPage(c.compact, c.row, c.pane), c.conversation);
    }
}

// The order of the checks is what this table protects, because several inputs satisfy more than
// one rule. With a contact opening and no row, the conversation pane shows the opening contact but
// the archive pane stays the archive, so the opening flag alone must not decide. An information
// pane whose conditions fail falls to empty, not back to the conversation.
TEST(HomeLayoutRules, TheWidePaneIsChosenInOrder)
{
    const struct {
        HomePane pane;
        bool row, direct, opening;
        WidePane shown;
    } cases[] = {
        // 1. A contact being opened with no chat selected.
        {HomePane::conversation, false, false, true, WidePane::openingDirect},
        // A selected chat wins over the contact.
        {HomePane::conversation, true, false, true, WidePane::conversation},
        // 2. Bots and the archive, with or without a row.
        {HomePane::bots, true, false, false, WidePane::bots},
        {HomePane::archive, false, false, true, WidePane::archive},
        // 3. Direct information only for a direct chat.
        {HomePane::directInfo, true, true, false, WidePane::directInfo},
        {HomePane::directInfo, true, false, false, WidePane::empty},
        {HomePane::directInfo, false, false, false, WidePane::empty},
        // 4. The new-chat screen.
        {HomePane::newChat, false, false, false, WidePane::newChat},
        // 5. The conversation of a row.
        {HomePane::conversation, true, true, false, WidePane::conversation},
        // 6. Group information of a row.
        {HomePane::groupInfo, true, false, false, WidePane::groupInfo},
        {HomePane::groupInfo, false, false, false, WidePane::empty},
        // 7. Nothing selected.
        {HomePane::conversation, false, false, false, WidePane::empty},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << toName(c.pane).toStdString() << c.row << c.direct << c.opening);
        // The section is fixed to chats here, so these rows say nothing about how the wide pane
        // behaves in another section.
        PaneInputs in{c.pane, RailItem::chats, c.row, c.direct, c.opening};
        // The chosen pane is streamed by name, so a failure says which rule won in place of a bare
        // enum value.
        EXPECT_EQ(widePaneFor(in), c.shown) << toName(widePaneFor(in)).toStdString();
    }
}

// Body and background are two separate choices from the same inputs. The body is the front page;
// the background is what lies behind it. Information panes with a row lie over the conversation,
// while a conversation lies over the section's own list, or over the settings pane in the settings
// section.
TEST(HomeLayoutRules, TheCompactBodyAndItsBackgroundAreChosenInOrder)
{
    // Some rows set more flags than their result needs, to fix the priority: the new-chat screen
    // wins although a row is selected, and a selected row wins although a contact is being opened.
    // In the settings section a row still puts the conversation in front and moves the settings
    // pane behind it.
    const struct {
        HomePane pane;
        RailItem section;
        bool row, direct, opening;
        CompactBody body;
        CompactBackground background;
    } cases[] = {
        {HomePane::newChat, RailItem::chats, true, false, false, CompactBody::newChat,
         CompactBackground::sectionList},
        {HomePane::archive, RailItem::chats, false, false, false, CompactBody::archive,
         CompactBackground::sectionList},
        {HomePane::bots, RailItem::bots, false, false, false, CompactBody::bots,
         CompactBackground::sectionList},
        {HomePane::conversation, RailItem::chats, false, false, true, CompactBody::openingDirect,
         CompactBackground::sectionList},
        {HomePane::conversation, RailItem::settings, false, false, false,
         CompactBody::settingsPane, CompactBackground::settingsPane},
        {HomePane::conversation, RailItem::threads, false, false, false, CompactBody::sectionList,
         CompactBackground::sectionList},
        // An information pane asked for without a row: the list.
        {HomePane::groupInfo, RailItem::chats, false, false, false, CompactBody::sectionList,
         CompactBackground::sectionList},
        {HomePane::directInfo, RailItem::chats, true, true, false, CompactBody::directInfo,
         CompactBackground::conversation},
        // Direct information of a group: the conversation stays.
        {HomePane::directInfo, RailItem::chats, true, false, false, CompactBody::conversation,
         CompactBackground::conversation},
        {HomePane::groupInfo, RailItem::chats, true, false, false, CompactBody::groupInfo,
         CompactBackground::conversation},
        {HomePane::conversation, RailItem::chats, true, false, true, CompactBody::conversation,
         CompactBackground::sectionList},
        {HomePane::conversation, RailItem::settings, true, false, false, CompactBody::conversation,
         CompactBackground::settingsPane},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << toName(c.pane).toStdString() << " in "
                                        << toName(c.section).toStdString() << c.row << c.direct
                                        << c.opening);
        PaneInputs in{c.pane, c.section, c.row, c.direct, c.opening};
        EXPECT_EQ(compactBodyFor(in), c.body) << toName(compactBodyFor(in)).toStdString();
        // The background is checked even where the body falls back. Direct information for a row
        // that is not direct gives the conversation as both body and background.
        EXPECT_EQ(compactBackgroundFor(in), c.background);
    }
}

// The overlay needs a current call and gazebo, no call page, and a state that is neither idle nor
// leaving. The section matters in one combination: calls in the wide layout hides it, while calls
// in the compact layout still shows it.
TEST(HomeLayoutRules, TheMiniCallOverlayShowsOutsideTheWideCallsSection)
{
    // This baseline meets the conditions for showing. If it stopped doing so, the cases that
    // expect false would pass for the wrong reason, so the first case checks the baseline itself.
    const MiniCallInputs running{.callPageOpen = false,
                                 .hasCall = true,
                                 .hasCurrentGazebo = true,
                                 .idleOrLeaving = false,
                                 .compact = false,
                                 .section = RailItem::chats};
    struct Case {
        const char *name;
        MiniCallInputs in;
        bool shown;
    };
    // The helper changes a copy and returns it, so the baseline stays intact and a case differs
    // from it just in the fields its lambda sets.
    auto with = [&](auto change) {
        MiniCallInputs in = running;
        change(in);
        return in;
    };
    const Case cases[] = {
        {"a running call in the wide chats section", running, true},
        {"the call page is pushed", with([](auto &in) { in.callPageOpen = true; }), false},
        {"no call", with([](auto &in) { in.hasCall = false; }), false},
        {"no gazebo", with([](auto &in) { in.hasCurrentGazebo = false; }), false},
        {"idle or leaving", with([](auto &in) { in.idleOrLeaving = true; }), false},
        {"the wide calls section", with([](auto &in) { in.section = RailItem::calls; }), false},
        {"the compact calls section", with([](auto &in) {
             // Two fields change here, since the compact layout is what turns the hidden calls
             // section of the case before into a shown one.
             in.section = RailItem::calls;
             in.compact = true;
         }), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isMiniCallOverlayShown(c.in), c.shown);
    }
    // 58 below the top padding over a conversation, 68 above the bottom bar.
    EXPECT_DOUBLE_EQ(miniCallOverlayTop(24, RailItem::chats, true, HomePane::conversation), 82);
    // The offset is added to the padding: 0 + 58 is 58 here, and 24 + 58 is 82 above.
    EXPECT_DOUBLE_EQ(miniCallOverlayTop(0, RailItem::threads, true, HomePane::conversation), 58);
    // Once a condition fails the answer is 0, not the bare padding: a false flag, another pane and
    // the calls section each drop the 24 as well.
    EXPECT_DOUBLE_EQ(miniCallOverlayTop(24, RailItem::chats, false, HomePane::conversation), 0);
    EXPECT_DOUBLE_EQ(miniCallOverlayTop(24, RailItem::chats, true, HomePane::groupInfo), 0);
    EXPECT_DOUBLE_EQ(miniCallOverlayTop(24, RailItem::calls, true, HomePane::conversation), 0);
    EXPECT_DOUBLE_EQ(miniCallOverlayBottom(true), 68);
    EXPECT_DOUBLE_EQ(miniCallOverlayBottom(false), 0);
}

// The mark has two sources. When the newest timeline message is the user's own, it decides: failed
// and pending stand by themselves, and a stored one counts just when it is also the row's last
// message. Otherwise the receipt kept in the row is used.
TEST(HomeLayoutRules, TheDeliveryMarkComesFromTheOpenTimelineElseTheRow)
{
    // The row's last message is m9, written by u1 and marked delivered. That receipt differs from
    // most of the tails' values, so a result of delivered shows where the code fell back to the
    // row.
    ChatListItem row;
    row.id = QStringLiteral("g1");
    row.lastMessage = ChatLastMessage{QStringLiteral("m9"), QStringLiteral("u1"), std::nullopt,
                                      QStringLiteral("Привет"), ChatListReceipt::delivered};
    const std::optional<QString> me = QStringLiteral("u1");
    using S = ChatListOutgoingStatus;
    // The tail is wrapped in an optional because a closed timeline is passed as nullopt, which
    // must be told apart from an open one whose newest message belongs to someone else.
    auto tail = [](bool mine, MessageDelivery delivery, const char *id, MessageReceipt receipt) {
        return std::optional<TimelineTail>(
            TimelineTail{mine, delivery, QString::fromLatin1(id), receipt});
    };
    // The own tail m8 is read, yet the row's last is m9, so the expected mark is none: neither the
    // tail's receipt nor the row's may be shown for a mismatched pair. The failed and pending
    // tails carry c1, which does not match m9 either, and still give their marks. A stored m9
    // without a receipt counts as sent.
    const struct {
        const char *name;
        std::optional<TimelineTail> tail;
        std::optional<S> mark;
    } cases[] = {
        {"own failed", tail(true, MessageDelivery::Failed, "c1", MessageReceipt::None), S::failed},
        {"own pending", tail(true, MessageDelivery::Pending, "c1", MessageReceipt::None), S::pending},
        {"own stored, not the row's last", tail(true, MessageDelivery::Stored, "m8", MessageReceipt::Read),
         std::nullopt},
        {"own stored, read", tail(true, MessageDelivery::Stored, "m9", MessageReceipt::Read), S::read},
        {"own stored, delivered", tail(true, MessageDelivery::Stored, "m9", MessageReceipt::Delivered),
         S::delivered},
        {"own stored, sent", tail(true, MessageDelivery::Stored, "m9", MessageReceipt::Sent), S::sent},
        {"own stored, no receipt", tail(true, MessageDelivery::Stored, "m9", MessageReceipt::None),
         S::sent},
        {"someone else's newest: the row's receipt",
         tail(false, MessageDelivery::Stored, "m9", MessageReceipt::None), S::delivered},
        {"timeline closed: the row's receipt", std::nullopt, S::delivered},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outgoingStatus(row, me, c.tail), c.mark);
    }
    // Without the own user id: none, whatever the timeline says.
    EXPECT_EQ(outgoingStatus(row, std::nullopt,
                             tail(true, MessageDelivery::Failed, "c1", MessageReceipt::None)),
              std::nullopt);
    // The row's receipts, each, and none without one.
    for (const auto &[receipt, mark] : {std::pair{ChatListReceipt::sent, S::sent},
                                        std::pair{ChatListReceipt::delivered, S::delivered},
                                        std::pair{ChatListReceipt::read, S::read}}) {
        // The row is changed in place from here on, so these checks must come after the table,
        // which relies on the delivered receipt.
        row.lastMessage->receipt = receipt;
        EXPECT_EQ(outgoingStatus(row, me, std::nullopt), mark);
    }
    // The receipt is emptied before the message that holds it, because this line reaches through
    // lastMessage. Both states, a message without a receipt and no message, give no mark.
    row.lastMessage->receipt.reset();
    EXPECT_EQ(outgoingStatus(row, me, std::nullopt), std::nullopt);
    row.lastMessage.reset();
    EXPECT_EQ(outgoingStatus(row, me, std::nullopt), std::nullopt);
}

// The phase decides whether there is a label, and the count and page flag decide its text. Idle
// gives none even with 30 rows held, while loading with nothing held gives "0". With a further
// page the 30 is a lower bound, hence "30+".
TEST(HomeLayoutRules, TheArchiveLabelCountsHeldRowsAndMarksAFurtherPage)
{
    EXPECT_EQ(archivedLabel(LoadPhase::idle, 0, false), std::nullopt);
    EXPECT_EQ(archivedLabel(LoadPhase::idle, 30, true), std::nullopt);
    EXPECT_EQ(archivedLabel(LoadPhase::ready, 30, false), QStringLiteral("30"));
    EXPECT_EQ(archivedLabel(LoadPhase::ready, 30, true), QStringLiteral("30+"));
    EXPECT_EQ(archivedLabel(LoadPhase::loading, 0, false), QStringLiteral("0"));
    // The flag picks the gesture the hint describes: false tells the user to hover over a group
    // message and press an icon, true to press and hold it and choose a menu entry.
    EXPECT_EQ(howToBeginAThread(false),
              QStringLiteral("Наведите на сообщение в группе и нажмите значок ветки."));
    EXPECT_EQ(howToBeginAThread(true),
              QStringLiteral("Удержите сообщение в группе и выберите «Обсудить в ветке»."));
}

TEST(HomeSections, TheRailAndTheBarReadOneTable)
{
    // Joining the section names into one string checks membership and order in a single comparison
    // and prints both lists readably on failure.
    auto sections = [](const QList<SectionEntry> &entries) {
        QStringList names;
        for (const SectionEntry &entry : entries)
            names << toName(entry.section);
        return names.join(u',');
    };
    EXPECT_EQ(sections(railEntries(false)), QStringLiteral("chats,threads,calls"));
    EXPECT_EQ(sections(railEntries(true)), QStringLiteral("chats,threads,calls,bots"));
    // The bottom bar has settings where the full rail has bots, and this order fixes the indices
    // checked below: chats is 0 and settings 3.
    EXPECT_EQ(sections(bottomBarEntries()), QStringLiteral("chats,threads,calls,settings"));
    const QList<SectionEntry> expected = {
        {RailItem::chats, 0xE565, QStringLiteral("Чаты")},
        {RailItem::threads, 0xE40D, QStringLiteral("Ветки")},
        {RailItem::calls, 0xE55A, QStringLiteral("Беседки")},
        {RailItem::bots, 0xE1BB, QStringLiteral("Боты")},
    };
    // Whole entries are compared, so a changed number, label or order fails here. Bots stays in
    // the table even though the rail can leave it out.
    EXPECT_EQ(sectionTable(), expected);
    EXPECT_EQ(settingsEntry(), (SectionEntry{RailItem::settings, 0xE154, QStringLiteral("Настройки")}));
    EXPECT_EQ(bottomBarIndexOf(RailItem::chats), 0);
    EXPECT_EQ(bottomBarIndexOf(RailItem::settings), 3);
    // A section without a tab gives -1, which the sliding pill accepts as an index.
    EXPECT_EQ(bottomBarIndexOf(RailItem::bots), -1);
}

// The count is the unread number as it stands, so 120 is not shortened at this level, and the flag
// is set by a mention count above zero. Sections without counters, and chats with zero counters,
// give the default badge.
TEST(HomeSections, BadgesCountUnreadAndTurnDangerWithAMention)
{
    const RailCounters counters{.chatsUnread = 120, .chatsMentions = 1, .threadsUnread = 5,
                                .threadsMentions = 0};
    EXPECT_EQ(railBadgeFor(RailItem::chats, counters), (RailBadge{120, true}));
    EXPECT_EQ(railBadgeFor(RailItem::threads, counters), (RailBadge{5, false}));
    EXPECT_EQ(railBadgeFor(RailItem::calls, counters), RailBadge{});
    EXPECT_EQ(railBadgeFor(RailItem::bots, counters), RailBadge{});
    EXPECT_EQ(railBadgeFor(RailItem::settings, counters), RailBadge{});
    EXPECT_EQ(railBadgeFor(RailItem::chats, {}), RailBadge{});
}

// The alignment runs from -1 to 1 in equal steps: -1 + 2 * index / (count - 1). For index 1 of 4
// that is -1 + 2/3, or -1/3. The index is first held within the tabs, so -1 acts as 0 and 9 of 4
// as 3. A single tab would divide by zero and gives the centre, 0.
TEST(HomeSections, ThePillRestsOnTheSelectedTab)
{
    const struct {
        int count, index;
        double alignment;
    } cases[] = {
        {4, 0, -1.0}, {4, 1, -1.0 / 3}, {4, 2, 1.0 / 3}, {4, 3, 1.0},
        // Bots has no tab: the first one.
        {4, -1, -1.0}, {4, 9, 1.0}, {1, 0, 0.0}, {2, 1, 1.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " of " << c.count);
        EXPECT_DOUBLE_EQ(slidingSelectionAlignment(c.count, c.index), c.alignment);
    }
}

} // namespace
} // namespace quillora
