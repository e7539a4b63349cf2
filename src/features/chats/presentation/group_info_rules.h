#pragma once
// The rules of the group information screen that do not depend on its inputs' lifetimes: the
// identity line, the header's height, the tab set, which commands a member row offers, when a
// member's avatar opens the profile card, the initials of a member, and who may add people.
// The screens call them on every rebuild; the tests call them as tables.

#include "features/chats/domain/chat_member.h"
#include "features/chats/domain/group_chat_details.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillora {

namespace group_info_texts {
inline const QString kNoDetailsTitle = QStringLiteral("Информация о группе");
inline const QString kPublic = QStringLiteral("Публичная");
inline const QString kLoadFailed = QStringLiteral("Не удалось загрузить настройки");
inline const QString kRetry = QStringLiteral("Повторить");
inline const QString kIdCopied = QStringLiteral("ID группы скопирован");
inline const QString kGazeboUnavailable = QStringLiteral("Беседка группы недоступна");
inline const QString kCopyId = QStringLiteral("Скопировать ID");
inline const QString kLeave = QStringLiteral("Покинуть группу");
inline const QString kDelete = QStringLiteral("Удалить группу");
inline const QString kAttachments = QStringLiteral("Вложения");
inline const QString kSettingsHeading = QStringLiteral("Настройки группы");
inline const QString kMembersEmpty = QStringLiteral("Участники не загрузились");
inline const QString kOwner = QStringLiteral("Владелец");
inline const QString kAdmin = QStringLiteral("Администратор");
inline const QString kMember = QStringLiteral("Участник");
inline const QString kSelfSuffix = QStringLiteral(" (вы)");
inline const QString kCancel = QStringLiteral("Отмена");
} // namespace group_info_texts

// The header: 220 plus the top inset, 48 more with a description that is not blank.
inline constexpr double kGroupHeaderHeight = 220;
inline constexpr double kGroupHeaderDescriptionExtra = 48;
// Tab pages, the action row and the tab strip are centred and at most this wide.
inline constexpr double kGroupPageMaxWidth = 790;
// The members tab asks for the next roster page this close to its end.
inline constexpr double kMembersTabPagingDistance = 400;
// The members card lists this many members; "Все" shows from one more.
inline constexpr int kMembersCardRows = 4;

// "Публичная" for a public group, else the member count with its noun by the Russian plural
// rule ("1 участник", "2 участника", "5 участников", "11 участников", "21 участник").
QString groupIdentityLine(const GroupChatDetails &details);

// The trimmed description, empty when there is none.
QString groupDescriptionOf(const GroupChatDetails &details);

double groupHeaderHeight(double topInset, const std::optional<GroupChatDetails> &details);

// A tab of the tabbed body, in its order.
struct GroupInfoTab {
    QString key;   // "gazebo", "members", "threads", "media", "files"
    QString label; // "Беседка", "Участники", "Ветки", "Медиа", "Файлы"
    bool operator==(const GroupInfoTab &) const = default;
};
// Four tabs, five with "Ветки" when threads can be opened.
QList<GroupInfoTab> groupInfoTabs(bool threadsOffered);

// What a member row's menu offers, in this order.
enum class GroupMemberAction { makeAdmin, takeAdmin, makeOwner, remove };
QString memberActionLabel(GroupMemberAction action);
// "makeAdmin", "takeAdmin", "makeOwner", "remove".
QString memberActionKey(GroupMemberAction action);
std::optional<GroupMemberAction> memberActionFromKey(const QString &key);

// The offered actions: none on one's own row; admin changes with `manageAdmins` for others
// (never granting admin to a guest, an owner or an admin); ownership with `transferOwnership`
// to anyone but an owner or a guest; removal by the member's own `remove` permission when the
// server sent one, else by `removeMembers` for anyone but an owner.
QList<GroupMemberAction> memberActionsOf(const ChatMember &member, bool self,
                                         const GroupCapabilities &capabilities);

// The member's avatar opens the profile card when the directory knows the person, or when
// the member is not a guest and the group is of the own workspace.
bool memberAvatarOpensProfile(bool directoryKnows, bool guest, bool externalGroup);

// "Владелец", "Администратор" or "Участник".
QString memberRoleLabel(const QString &role);
// Owners and administrators read in the accent colour.
bool memberRoleAccented(const QString &role);

// Initials over user-perceived characters: the trimmed name split at runs of white space;
// none: "?"; one part: its first two characters; more: the first character of each of the
// first two; upper-cased.
QString groupMemberInitials(const QString &name);

// Guest invites are offered in a private group to a member who may read or create them.
bool groupOffersGuests(const std::optional<GroupChatDetails> &details);
// The add entry points: `addMembers` or the guest offer.
bool groupMayAdd(const std::optional<GroupChatDetails> &details);

} // namespace quillora
