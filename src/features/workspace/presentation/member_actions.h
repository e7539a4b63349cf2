#pragma once
// What an administrator may do to one member, decided in one place from the member's role,
// status and identity and the capabilities of the signed-in person; and the texts of each
// action, its confirmation and the member card.

#include "core/util/enum_names.h"
#include "features/auth/domain/session_context.h"
#include "features/workspace/domain/workspace_member.h"

#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace quillora {

enum class MemberAction { promote, demote, deactivate, reactivate };
QUILLORA_ENUM_NAMES(MemberAction,
                    {MemberAction::promote, "promote"},
                    {MemberAction::demote, "demote"},
                    {MemberAction::deactivate, "deactivate"},
                    {MemberAction::reactivate, "reactivate"});

struct MemberActionInfo {
    QString menuText;
    bool destructive = false;
    int icon = 0;
    // Asked first: title (with the member's title), text, confirm button; empty title: none.
    QString confirmTitle;
    QString confirmText;
    QString confirmLabel;
};

MemberActionInfo memberActionInfo(MemberAction action, const QString &memberTitle);

// In the order promote, demote, deactivate, reactivate; empty without a session, for an
// unknown role or status, the owner, oneself, and an administrator unless the person may
// change roles.
QList<MemberAction> memberActionsFor(const SessionContext *session, const WorkspaceMember &member);

// "N участник/участника/участников", with " и ещё" while a further page exists.
QString membersSubtitle(qint64 loaded, bool more);
// "Доступ закрыт DD.MM" in the local date of `zone`; "Доступ закрыт" without a time.
QString accessClosedLine(const std::optional<Instant> &deactivatedAt,
                         const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace quillora
