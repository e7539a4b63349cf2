// The group information screen's rules as tables: the identity line, the offered member
// commands, the avatar's profile rule and the initials.

#include "features/chats/presentation/group_info_rules.h"

#include "core/json/json.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// The description and capabilities keep their defaults, so a test built on this starts from a
// group with no description and no rights and adds just what it checks.
GroupChatDetails groupOf(qint64 members, const char *access = "private")
{
    GroupChatDetails details;
    details.id = QStringLiteral("g1");
    details.memberCount = members;
    details.accessType = QString::fromLatin1(access);
    return details;
}

// The last argument has three states. With nullopt the group's removeMembers right decides whether
// removal is offered, while true or false is the member's own answer and outweighs that right.
ChatMember memberOf(const char *role, bool guest = false, std::optional<bool> remove = std::nullopt)
{
    ChatMember member;
    member.userId = QStringLiteral("u9");
    member.displayName = QStringLiteral("Ира");
    member.role = QString::fromLatin1(role);
    member.guest = guest;
    member.canRemove = remove;
    return member;
}

TEST(GroupInfoRules, TheIdentityLineCountsMembersByTheRussianRule)
{
    // The last two digits choose the noun form: 1 and 21 take the singular, 2 takes "участника",
    // yet 11 and 112 take "участников" although they end in 1 and 2. For a public group the word
    // replaces the count, so 40 never shows.
    const struct {
        qint64 members;
        const char *access;
        const char *line;
    } cases[] = {
        {1, "private", "1 участник"},     {2, "private", "2 участника"},
        {5, "private", "5 участников"},   {11, "private", "11 участников"},
        {21, "private", "21 участник"},   {112, "private", "112 участников"},
        {40, "public", "Публичная"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.members);
        // The lines are UTF-8 literals with Cyrillic letters; fromLatin1 would turn each byte into
        // a character of its own.
        EXPECT_EQ(groupIdentityLine(groupOf(c.members, c.access)), QString::fromUtf8(c.line));
    }
}

TEST(GroupInfoRules, ABlankDescriptionKeepsTheShortHeader)
{
    GroupChatDetails details = groupOf(3);
    EXPECT_EQ(groupHeaderHeight(0, details), 220);
    // A no-break space and a newline count as blank too, so the height stays at 220 and the
    // description comes back empty.
    details.description = QStringLiteral(" \u00a0\n ");
    EXPECT_EQ(groupHeaderHeight(0, details), 220);
    EXPECT_EQ(groupDescriptionOf(details), QString());
    details.description = QStringLiteral("  Планы  ");
    // A description adds 48 to the base of 220. The first argument is added on top, so 24 gives 24
    // + 268 = 292.
    EXPECT_EQ(groupHeaderHeight(0, details), 268);
    EXPECT_EQ(groupHeaderHeight(24, details), 292);
    EXPECT_EQ(groupDescriptionOf(details), QStringLiteral("Планы"));
    // Before any details are held the header takes the short height.
    EXPECT_EQ(groupHeaderHeight(0, std::nullopt), 220);
}

TEST(GroupInfoRules, TheTabsHoldThreadsOnlyWhenThreadsOpen)
{
    auto keys = [](bool threads) {
        QStringList list;
        for (const GroupInfoTab &tab : groupInfoTabs(threads))
            list << tab.label;
        return list;
    };
    // The comparison covers order as well, which pins "Ветки" between "Участники" and "Медиа".
    EXPECT_EQ(keys(false), (QStringList{"Беседка", "Участники", "Медиа", "Файлы"}));
    EXPECT_EQ(keys(true), (QStringList{"Беседка", "Участники", "Ветки", "Медиа", "Файлы"}));
}

TEST(GroupInfoRules, TheOfferedMemberCommands)
{
    GroupCapabilities all;
    all.manageAdmins = all.transferOwnership = all.removeMembers = true;
    GroupCapabilities none;
    GroupCapabilities removeOnly;
    removeOnly.removeMembers = true;
    using A = GroupMemberAction;
    // The own row offers nothing, whatever the rights. An owner can be removed just when canRemove
    // is true, and a guest is never offered makeAdmin or makeOwner, though a guest who is an admin
    // can still lose that role. The order of the offered commands counts in the comparison.
    const struct {
        const char *name;
        ChatMember member;
        bool self;
        GroupCapabilities caps;
        QList<GroupMemberAction> offered;
    } cases[] = {
        {"own row, even with remove true", memberOf("member", false, true), true, all, {}},
        {"a member, every right", memberOf("member"), false, all, {A::makeAdmin, A::makeOwner, A::remove}},
        {"an admin", memberOf("admin"), false, all, {A::takeAdmin, A::makeOwner, A::remove}},
        {"an owner without remove", memberOf("owner"), false, all, {}},
        {"an owner with remove true", memberOf("owner", false, true), false, all, {A::remove}},
        {"a guest", memberOf("member", true), false, all, {A::remove}},
        {"a guest admin can lose admin", memberOf("admin", true), false, all, {A::takeAdmin, A::remove}},
        {"remove false despite removeMembers", memberOf("member", false, false), false, removeOnly, {}},
        {"remove true without removeMembers", memberOf("member", false, true), false, none, {A::remove}},
        {"no rights", memberOf("member"), false, none, {}},
        {"removeMembers alone", memberOf("member"), false, removeOnly, {A::remove}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(memberActionsOf(c.member, c.self, c.caps), c.offered);
    }
    EXPECT_EQ(memberActionLabel(A::makeAdmin), QStringLiteral("Сделать администратором"));
    EXPECT_EQ(memberActionLabel(A::takeAdmin), QStringLiteral("Снять администратора"));
    EXPECT_EQ(memberActionLabel(A::makeOwner), QStringLiteral("Сделать владельцем"));
    EXPECT_EQ(memberActionLabel(A::remove), QStringLiteral("Исключить"));
}

TEST(GroupInfoRules, TheAvatarOpensTheProfileCard)
{
    // The six rows amount to: known, or neither guest nor external. A known guest of the own
    // workspace opens, while an unknown non-guest opens there but not in an external group.
    const struct {
        bool known, guest, external, opens;
    } cases[] = {
        // An external group: only people the directory knows.
        {true, false, true, true},
        {false, false, true, false},
        {false, true, true, false},
        // The own workspace's group: only guests the directory does not know stay closed.
        {false, false, false, true},
        {false, true, false, false},
        {true, true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.known << c.guest << c.external);
        EXPECT_EQ(memberAvatarOpensProfile(c.known, c.guest, c.external), c.opens);
    }
}

TEST(GroupInfoRules, InitialsCountUserPerceivedCharacters)
{
    // Two or more words give the first character of the first two, so "анна мария смирнова"
    // becomes "АМ"; a single word gives its first two characters, and a blank name gives "?".
    // Counting code units would split the emoji from its skin tone and the "e" from its accent.
    const struct {
        const char *name;
        const char *initials;
    } cases[] = {
        {"Анна", "АН"},
        {"анна мария смирнова", "АМ"},
        {"  Борис   Иванов ", "БИ"},
        {"", "?"},
        {" \t ", "?"},
        {"Я", "Я"},
        // An emoji with a skin tone is one character.
        {"\U0001F44D\U0001F3FD Ок", "\U0001F44D\U0001F3FDО"},
        {"e\u0301lan", "E\u0301L"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(groupMemberInitials(QString::fromUtf8(c.name)), QString::fromUtf8(c.initials));
    }
}

TEST(GroupInfoRules, WhoMayAdd)
{
    // The steps build on one another in the same details: each one changes a single field, so the
    // answer that flips belongs to that field.
    GroupChatDetails details = groupOf(3);
    EXPECT_FALSE(groupMayAdd(details));
    details.capabilities.inviteGuests = true;
    EXPECT_TRUE(groupOffersGuests(details));
    EXPECT_TRUE(groupMayAdd(details));
    // inviteGuests is still set here, so the refusal comes from the access type alone. addMembers
    // then allows adding even in a public group.
    details.accessType = QStringLiteral("public");
    EXPECT_FALSE(groupOffersGuests(details));
    EXPECT_FALSE(groupMayAdd(details));
    details.capabilities.addMembers = true;
    EXPECT_TRUE(groupMayAdd(details));
    EXPECT_FALSE(groupMayAdd(std::nullopt));
}

} // namespace
} // namespace quillora::test
