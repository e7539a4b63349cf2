// The add-members dialog's rules: the search, the sections, the 100-pick limit, chips that
// keep hidden picks, the start side and the result split by bot ids.

#include "group_screens_fixture.h"

#include "features/chats/presentation/add_members_view_model.h"

namespace quillora::test {
namespace {

// Ids run from "p0" to "p<count-1>" in list order, so a test can name the person at position i as
// p<i>. A count of 0 gives an empty list.
std::vector<WorkspaceUser> people(int count)
{
    std::vector<WorkspaceUser> list;
    for (int i = 0; i < count; ++i) {
        const std::string id = "p" + std::to_string(i);
        const std::string name = "Коллега " + std::to_string(i);
        list.push_back(WorkspaceUser::fromJson(Json{{"id", id}, {"displayName", name}}));
    }
    return list;
}

TEST(AddMembersDialog, ABlankQueryShowsEveryoneBotsFirst)
{
    AddMembersViewModel dialog({person("u6", "Евгений"), person("u7", "Жанна")},
                               {bot("b1", "Сборщик"), bot("b2", "Дайджест", 1)}, true, nullptr);
    // Watches the model through the query changes below. In Fatal mode an inconsistent signal or
    // index ends the whole test program, not just this test.
    QAbstractItemModelTester tester(dialog.candidates(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // "Сборщик" stays ahead of "Дайджест", so bots keep the order they were passed in and are not
    // sorted by name.
    EXPECT_EQ(dialog.shownIds(), (QStringList{"b1", "b2", "u6", "u7"}));
    dialog.setQuery(QStringLiteral("   "));
    EXPECT_EQ(dialog.shownIds().size(), 4);
    // The spaces are trimmed and case is ignored, so " ЖАН " finds "Жанна" and nobody else.
    dialog.setQuery(QStringLiteral(" ЖАН "));
    EXPECT_EQ(dialog.shownIds(), QStringList{QStringLiteral("u7")});
    dialog.setQuery(QStringLiteral("дайдж"));
    EXPECT_EQ(dialog.shownIds(), QStringList{QStringLiteral("b2")});
    // With only b2 matching, row 0 is that bot, and its subtitle shows the 1 passed when it was
    // made.
    const QModelIndex first = dialog.candidates()->index(0);
    EXPECT_EQ(first.data(AddMembersCandidatesModel::SubtitleRole).toString(),
              QStringLiteral("1 разрешений"));
    EXPECT_EQ(first.data(AddMembersCandidatesModel::SectionRole).toString(), QStringLiteral("Боты"));
    // nothingToAdd follows the filtered rows: it turns true here although four candidates exist.
    dialog.setQuery(QStringLiteral("нет такого"));
    EXPECT_TRUE(dialog.nothingToAdd());
    EXPECT_FALSE(dialog.canAdd());
}

TEST(AddMembersDialog, NoCandidatesAtAllIsNothingToAdd)
{
    AddMembersViewModel dialog({}, {}, true, nullptr);
    EXPECT_TRUE(dialog.nothingToAdd());
    EXPECT_EQ(dialog.pickedText(), QStringLiteral("Выбрано: 0"));
}

TEST(AddMembersDialog, AHundredPicksDimTheRestAndOneUnpickRestoresThem)
{
    // 105 people leave five beyond the limit: p0 to p99 get picked, p100 to p104 stay unpicked.
    AddMembersViewModel dialog(people(105), {}, true, nullptr);
    for (int i = 0; i < 100; ++i)
        dialog.toggle(QStringLiteral("p%1").arg(i));
    EXPECT_EQ(dialog.pickedCount(), 100);
    EXPECT_FALSE(dialog.isEnabled(QStringLiteral("p100")));
    // Picked rows must stay enabled at the limit, or nobody could unpick one to make room.
    EXPECT_TRUE(dialog.isEnabled(QStringLiteral("p5")));
    dialog.toggle(QStringLiteral("p100"));
    EXPECT_FALSE(dialog.isPicked(QStringLiteral("p100"))) << "a dimmed row ignores taps";
    // This index is read again after the next toggle, so the test counts on picking to change row
    // data without adding, removing or resetting rows.
    const QModelIndex dimmed = dialog.candidates()->index(100);
    EXPECT_FALSE(dimmed.data(AddMembersCandidatesModel::EnabledRole).toBool());

    // One unpick brings the count to 99, below the limit, so the dimmed rows open up again.
    dialog.toggle(QStringLiteral("p5"));
    EXPECT_TRUE(dialog.isEnabled(QStringLiteral("p100")));
    EXPECT_TRUE(dimmed.data(AddMembersCandidatesModel::EnabledRole).toBool());
    EXPECT_EQ(dialog.pickedText(), QStringLiteral("Выбрано: 99"));
}

TEST(AddMembersDialog, AHiddenPickStaysAChipAndCounts)
{
    AddMembersViewModel dialog({person("u6", "Евгений"), person("u7", "Жанна")},
                               {bot("b1", "Сборщик")}, true, nullptr);
    dialog.toggle(QStringLiteral("u7"));
    dialog.toggle(QStringLiteral("b1"));
    // Hides both picked rows, u7 and b1, leaving only the unpicked u6 on show.
    dialog.setQuery(QStringLiteral("Евг"));
    EXPECT_EQ(dialog.shownIds(), QStringList{QStringLiteral("u6")});
    QStringList chips;
    for (const QVariant &chip : dialog.chips())
        chips << chip.toMap().value(QStringLiteral("label")).toString();
    EXPECT_EQ(chips, (QStringList{"Жанна", "Сборщик"}));
    EXPECT_EQ(dialog.pickedText(), QStringLiteral("Выбрано: 2"));
    EXPECT_TRUE(dialog.canAdd());
    // The result splits by the bot candidates' ids, in picking order.
    EXPECT_EQ(dialog.selectionValue(),
              (AddParticipantsSelection{{QStringLiteral("u7")}, {QStringLiteral("b1")}}));
    // Toggling works by id, so a pick can be dropped while its row is filtered out: 2 becomes 1.
    dialog.toggle(QStringLiteral("u7"));
    EXPECT_EQ(dialog.pickedText(), QStringLiteral("Выбрано: 1"));
}

TEST(AddMembersDialog, AGuestsOnlyCallerStartsOnTheGuestsSideWithoutTheSwitch)
{
    QObject panel;
    auto *guests = new QObject;
    // The bool says whether colleagues may be added, and the object supplies the guests side. Only
    // having both gives a switch, and then the dialog starts with colleagues.
    AddMembersViewModel onlyGuests({person("u6", "Евгений")}, {}, false, guests);
    EXPECT_TRUE(onlyGuests.guests());
    EXPECT_FALSE(onlyGuests.bothSources());
    onlyGuests.setGuests(false);
    EXPECT_TRUE(onlyGuests.guests()) << "no colleague side to switch to";

    AddMembersViewModel both({person("u6", "Евгений")}, {}, true, new QObject);
    EXPECT_FALSE(both.guests());
    EXPECT_TRUE(both.bothSources());
    // Picked before the round trip to the guests side, so the check below would catch a switch
    // that clears the selection.
    both.toggle(QStringLiteral("u6"));
    both.setGuests(true);
    both.setGuests(false);
    EXPECT_TRUE(both.isPicked(QStringLiteral("u6"))) << "switching sides keeps the picks";

    AddMembersViewModel colleaguesOnly({person("u6", "Евгений")}, {}, true, nullptr);
    EXPECT_FALSE(colleaguesOnly.guests());
    EXPECT_FALSE(colleaguesOnly.bothSources());
}

} // namespace
} // namespace quillora::test
