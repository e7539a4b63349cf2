#pragma once
// What one invite card shows and offers at a moment: the same rule for the workspace's invite
// links and a group's guest invites. Also the plausible e-mail rule of both creation sheets and
// the mail message that shares a link.

#include "core/time/instant.h"
#include "features/workspace/domain/workspace_invite.h"

#include <QString>
#include <QTimeZone>
#include <QUrl>

#include <optional>

namespace quillora {

// The flags a card is drawn with.
struct InviteCardFlags {
    bool revoking = false;
    bool resending = false;
    bool resent = false;
    bool canResend = false; // a resend action is given
    bool canRevoke = false; // a revoke action is given
};

struct InviteCardView {
    WorkspaceInviteState state = WorkspaceInviteState::unknown;
    bool dimmed = false;
    int icon = 0;          // an active link, or an unusable one
    QString title;
    QString dateLine;
    QString link;          // empty when this device does not know it
    QString usesLine;      // empty when not shown
    QString emailLine;     // empty when not shown
    bool progress = false; // a revoke or a resend is in flight
    bool resentNote = false;
    // The action sheet's buttons; the sheet opens only for an active invite with one of them.
    bool share = false;
    bool resend = false;
    bool revoke = false;
    bool sheetOpens = false;

    bool operator==(const InviteCardView &) const = default;
};

InviteCardView inviteCardView(const WorkspaceInvite &invite, Instant now,
                              const std::optional<QString> &link, InviteCardFlags flags,
                              const QTimeZone &zone = QTimeZone::systemTimeZone());

// On the trimmed text: the first "@" is neither the first nor the last character, the first
// "." after it exists with at least one character between them, and the text does not end
// with ".".
bool isPlausibleEmail(const QString &text);
// "Уйдёт письмом, сработает только у него" for a non-empty trimmed e-mail, else "Ссылка на
// предъявителя".
QString inviteKindLine(const QString &email);

// A new mail message whose body is `link`, every reserved character of the link encoded, so
// no part of it becomes a header or a recipient.
QUrl inviteShareMailUrl(const QString &link);

} // namespace quillora
