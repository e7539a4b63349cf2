/*
 * Turns a group's details, its rights and a member's data into what the group screen shows: texts,
 * tabs, the header's height and the actions on offer. These are free functions whose results
 * depend on their arguments alone; the only things kept between calls are constants built once.
 * `memberActionsOf` decides what a row offers, the label and key functions name each action, and
 * `memberActionFromKey` turns a key coming back from the interface into its action. Missing
 * details count as no description and no right to add.
 */
#include "features/chats/presentation/group_info_rules.h"

#include "core/util/ru_plural.h"
#include "core/util/trim_unicode.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace quillora {

QString groupIdentityLine(const GroupChatDetails &details)
{
    // A public group returns here, so its member count never shows in this line.
    if (details.accessType == u"public")
        return group_info_texts::kPublic;
    static const QString one = QStringLiteral("участник");
    static const QString few = QStringLiteral("участника");
    static const QString many = QStringLiteral("участников");
    const qint64 n = details.memberCount;
    return QString::number(n) + u' ' + ruPlural(n, one, few, many);
}

// A description of blanks only comes out empty, the same as a missing one; the header's height
// relies on that.
QString groupDescriptionOf(const GroupChatDetails &details)
{
    return details.description ? trimUnicode(*details.description) : QString();
}

double groupHeaderHeight(double topInset, const std::optional<GroupChatDetails> &details)
{
    const bool described = details && !groupDescriptionOf(*details).isEmpty();
    // With an inset of 24 the height is 244, and 292 once there is a description to show. Before
    // the details arrive the header has the shorter form.
    return kGroupHeaderHeight + topInset + (described ? kGroupHeaderDescriptionExtra : 0);
}

QList<GroupInfoTab> groupInfoTabs(bool threadsOffered)
{
    QList<GroupInfoTab> tabs{
        {QStringLiteral("gazebo"), QStringLiteral("Беседка")},
        {QStringLiteral("members"), QStringLiteral("Участники")},
    };
    // Added before the media tab, which puts the threads between the members and the media; the
    // order of these calls is the order on screen.
    if (threadsOffered)
        tabs.append({QStringLiteral("threads"), QStringLiteral("Ветки")});
    tabs.append({QStringLiteral("media"), QStringLiteral("Медиа")});
    tabs.append({QStringLiteral("files"), QStringLiteral("Файлы")});
    return tabs;
}

QString memberActionLabel(GroupMemberAction action)
{
    switch (action) {
    case GroupMemberAction::makeAdmin:
        return QStringLiteral("Сделать администратором");
    case GroupMemberAction::takeAdmin:
        return QStringLiteral("Снять администратора");
    case GroupMemberAction::makeOwner:
        return QStringLiteral("Сделать владельцем");
    case GroupMemberAction::remove:
        return QStringLiteral("Исключить");
    }
    // Reached only by a number outside the enum. The switch has no default, so a compiler can warn
    // when a new action lacks its case.
    return {};
}

QString memberActionKey(GroupMemberAction action)
{
    switch (action) {
    case GroupMemberAction::makeAdmin:
        return QStringLiteral("makeAdmin");
    case GroupMemberAction::takeAdmin:
        return QStringLiteral("takeAdmin");
    case GroupMemberAction::makeOwner:
        return QStringLiteral("makeOwner");
    case GroupMemberAction::remove:
        return QStringLiteral("remove");
    }
    return {};
}

// Compares with the output of `memberActionKey`, so each key is spelled in one place. The match is
// exact: "remove" is found, "Remove" gives none. A new action has to join this list, or its key
// would be ignored.
std::optional<GroupMemberAction> memberActionFromKey(const QString &key)
{
    for (GroupMemberAction action : {GroupMemberAction::makeAdmin, GroupMemberAction::takeAdmin,
                                     GroupMemberAction::makeOwner, GroupMemberAction::remove}) {
        if (memberActionKey(action) == key)
            return action;
    }
    return std::nullopt;
}

QList<GroupMemberAction> memberActionsOf(const ChatMember &member, bool self,
                                         const GroupCapabilities &capabilities)
{
    QList<GroupMemberAction> actions;
    if (self)
        return actions;
    const bool owner = member.isOwner();
    const bool admin = member.isAdmin();
    // With all rights and no `canRemove`, a plain member gets makeAdmin, makeOwner and remove,
    // while an admin gets takeAdmin, makeOwner and remove. The order of these tests is the order
    // in the menu.
    if (capabilities.manageAdmins && !member.guest && !owner && !admin)
        actions.append(GroupMemberAction::makeAdmin);
    if (capabilities.manageAdmins && admin)
        actions.append(GroupMemberAction::takeAdmin);
    if (capabilities.transferOwnership && !member.guest && !owner)
        actions.append(GroupMemberAction::makeOwner);
    // The member's own flag replaces the whole fallback, the owner test included: false hides
    // removal despite `removeMembers`, and true offers it without that right.
    const bool removable = member.canRemove ? *member.canRemove
                                            : capabilities.removeMembers && !owner;
    if (removable)
        actions.append(GroupMemberAction::remove);
    return actions;
}

bool memberAvatarOpensProfile(bool directoryKnows, bool guest, bool externalGroup)
{
    return directoryKnows || (!guest && !externalGroup);
}

QString memberRoleLabel(const QString &role)
{
    if (role == u"owner")
        return group_info_texts::kOwner;
    if (role == u"admin")
        return group_info_texts::kAdmin;
    // A role this code does not know reads as an ordinary member.
    return group_info_texts::kMember;
}

bool memberRoleAccented(const QString &role)
{
    return role == u"owner" || role == u"admin";
}

namespace {

// The first `count` user-perceived characters of `text`.
QString leadingGraphemes(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // The finder returns -1 past the end, so a text shorter than `count` is kept whole. `end`
        // counts UTF-16 units: a letter followed by a combining accent is one character, but moves
        // `end` to 2.
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

} // namespace

QString groupMemberInitials(const QString &name)
{
    // Made once: a member row asks for its initials each time it is recycled, and compiling the
    // pattern anew cost more than the rest of the row's values together.
    static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
    const QStringList parts = trimUnicode(name).split(kBlanks, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QStringLiteral("?");
    // "Анна" gives "АН". "Анна Мария Петрова" goes to the line below and gives "АМ"; the third
    // part is not used.
    if (parts.size() == 1)
        return leadingGraphemes(parts.first(), 2).toUpper();
    return (leadingGraphemes(parts.at(0), 1) + leadingGraphemes(parts.at(1), 1)).toUpper();
}

bool groupOffersGuests(const std::optional<GroupChatDetails> &details)
{
    return details && details->accessType == u"private"
           && (details->capabilities.readInvites || details->capabilities.inviteGuests);
}

bool groupMayAdd(const std::optional<GroupChatDetails> &details)
{
    // The right to invite guests is enough on its own: in a private group with `inviteGuests` but
    // without `addMembers` this is true.
    return details && (details->capabilities.addMembers || groupOffersGuests(details));
}

} // namespace quillora
