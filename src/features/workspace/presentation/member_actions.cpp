/*
 * Decides which actions the signed-in person is offered for a member and supplies the wording
 * around them. memberActionsFor() first rules out the members that get no actions at all, then
 * adds actions by status and capability; memberActionInfo() gives the texts and icon for one
 * action. Nothing is carried out here, so the caller has to show the confirmation and perform the
 * action.
 */
#include "features/workspace/presentation/member_actions.h"

#include "core/util/ru_plural.h"
#include "features/workspace/presentation/workspace_glyphs.h"

#include <QDateTime>

namespace quillora {

namespace {

const QString kRoleWrite = QStringLiteral("workspace.members.role.write");
const QString kRolePromote = QStringLiteral("workspace.members.role.promote");
const QString kDeactivate = QStringLiteral("workspace.members.deactivate");
const QString kReactivate = QStringLiteral("workspace.members.reactivate");

// Checks the raw text, so an absent role, the literal "unknown" and an unfamiliar name all fail
// alike.
bool knownRoleText(const std::optional<QString> &role)
{
    return role && (*role == u"owner" || *role == u"admin" || *role == u"member");
}

} // namespace

MemberActionInfo memberActionInfo(MemberAction action, const QString &memberTitle)
{
    switch (action) {
    case MemberAction::promote:
        return {QStringLiteral("Назначить администратором"), false, glyph::kShieldCheck, {}, {}, {}};
    case MemberAction::demote:
        return {QStringLiteral("Снять права администратора"), true, glyph::kShieldOff,
                QStringLiteral("Снять права у %1?").arg(memberTitle),
                QStringLiteral("Участник останется в рабочем пространстве, но больше не сможет "
                               "управлять людьми и ролями."),
                QStringLiteral("Снять права")};
    case MemberAction::deactivate:
        return {QStringLiteral("Отключить доступ"), true, glyph::kUserX,
                QStringLiteral("Отключить %1?").arg(memberTitle),
                QStringLiteral("Доступ закроется сразу и на всех устройствах: приложение выйдет "
                               "из аккаунта, уведомления перестанут приходить. Чаты и сообщения "
                               "сохранятся — доступ можно вернуть."),
                QStringLiteral("Отключить")};
    case MemberAction::reactivate:
        return {QStringLiteral("Вернуть доступ"), false, glyph::kUserCheck, {}, {}, {}};
    }
    return {};
}

QList<MemberAction> memberActionsFor(const SessionContext *session, const WorkspaceMember &member)
{
    if (!session || !knownRoleText(member.user.role)
        || member.status == WorkspaceMemberStatus::unknown)
        return {};
    const WorkspaceRole role = member.role();
    if (role == WorkspaceRole::owner || member.id() == session->user.id)
        return {};
    const bool roleWrite = session->can(kRoleWrite);
    // This covers every action on an administrator: the deactivate or reactivate capability is not
    // enough without the right to write roles.
    if (role == WorkspaceRole::admin && !roleWrite)
        return {};
    QList<MemberAction> actions;
    if (member.status == WorkspaceMemberStatus::active) {
        // Either capability allows a promotion, but a demotion needs the role-write one. Someone
        // with only the promote capability can raise an active member and is offered nothing for
        // an administrator.
        if (roleWrite || session->can(kRolePromote)) {
            if (role == WorkspaceRole::member)
                actions.append(MemberAction::promote);
            if (role == WorkspaceRole::admin && roleWrite)
                actions.append(MemberAction::demote);
        }
        if (session->can(kDeactivate))
            actions.append(MemberAction::deactivate);
    } else if (session->can(kReactivate)) {
        // Only inactive members get here, since an unknown status has already returned.
        actions.append(MemberAction::reactivate);
    }
    return actions;
}

QString membersSubtitle(qint64 loaded, bool more)
{
    // The number counts the rows loaded so far, not a total: 21 loaded with more to come reads "21
    // участник и ещё".
    QString text = QString::number(loaded) + QLatin1Char(' ')
                   + ruPlural(loaded, QStringLiteral("участник"), QStringLiteral("участника"),
                              QStringLiteral("участников"));
    if (more)
        text += QStringLiteral(" и ещё");
    return text;
}

QString accessClosedLine(const std::optional<Instant> &deactivatedAt, const QTimeZone &zone)
{
    const QString closed = QStringLiteral("Доступ закрыт");
    if (!deactivatedAt)
        return closed;
    // Only day and month are shown, in the given zone's calendar, so the year is not visible.
    return closed + QLatin1Char(' ')
           + deactivatedAt->toDateTime().toTimeZone(zone).toString(QStringLiteral("dd.MM"));
}

} // namespace quillora
