/*
 * Derives an invite card's texts, icon and button flags from the invite, a given moment and the
 * caller's flags, keeping nothing between calls. The state is worked out once from `now` and then
 * drives the dimming, the icon, the date line and whether the sheet opens. The other functions
 * judge and describe a typed e-mail and build the mail URL.
 */
#include "features/workspace/presentation/invite_card_view.h"

#include "core/util/trim_unicode.h"
#include "features/workspace/presentation/workspace_glyphs.h"

#include <QDateTime>

namespace quillora {

namespace {

QString dayMonth(Instant moment, const QTimeZone &zone)
{
    // The zone is applied before formatting because it can change the day: 22:30 UTC on 4 March is
    // "05.03" at UTC+3.
    return moment.toDateTime().toTimeZone(zone).toString(QStringLiteral("dd.MM"));
}

QString dateLine(const WorkspaceInvite &invite, WorkspaceInviteState state, const QTimeZone &zone)
{
    switch (state) {
    case WorkspaceInviteState::active:
        return QStringLiteral("до ") + dayMonth(invite.expiresAt, zone);
    case WorkspaceInviteState::revoked:
        // Without a revocation time the expiry date stands in, so the line still carries a date.
        return QStringLiteral("отозвана ") + dayMonth(invite.revokedAt.value_or(invite.expiresAt), zone);
    case WorkspaceInviteState::expired:
        return QStringLiteral("истекла ") + dayMonth(invite.expiresAt, zone);
    case WorkspaceInviteState::exhausted:
        return QStringLiteral("использована");
    case WorkspaceInviteState::unknown:
        break;
    }
    return QStringLiteral("создана ") + dayMonth(invite.createdAt, zone);
}

} // namespace

InviteCardView inviteCardView(const WorkspaceInvite &invite, Instant now,
                              const std::optional<QString> &link, InviteCardFlags flags,
                              const QTimeZone &zone)
{
    InviteCardView view;
    view.state = invite.stateAt(now);
    const bool active = view.state == WorkspaceInviteState::active;
    // An invite without a limit counts as not multi-use, just like one limited to 1.
    const bool multiUse = invite.maxUses && *invite.maxUses > 1;
    // An active single-use invite dims after its first use, while an active one with 3 of 5 uses
    // stays bright.
    view.dimmed = !active || (invite.usedCount >= 1 && !multiUse);
    view.icon = active ? glyph::kLink : glyph::kLinkOff;
    view.title = invite.label ? *invite.label
                 : invite.email ? *invite.email
                                : QStringLiteral("Ссылка на предъявителя");
    view.dateLine = dateLine(invite, view.state, zone);
    view.link = link.value_or(QString());
    if (active && multiUse)
        view.usesLine = QStringLiteral("Вошли %1 из %2").arg(invite.usedCount).arg(*invite.maxUses);
    if (invite.label && invite.email)
        view.emailLine = *invite.email;
    view.progress = flags.revoking || flags.resending;
    view.resentNote = flags.resent && !flags.resending;
    view.share = !view.link.isEmpty();
    view.resend = flags.canResend;
    view.revoke = flags.canRevoke;
    // The three button flags are set for inactive invites too; this flag is what keeps their sheet
    // closed.
    view.sheetOpens = active && (view.share || view.resend || view.revoke);
    return view;
}

bool isPlausibleEmail(const QString &text)
{
    const QString email = trimUnicode(text);
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    // indexOf() gives -1 when nothing is found, so the first test covers both a missing and a
    // leading "@".
    if (at <= 0 || at == email.size() - 1)
        return false;
    // The search starts after the "@": "a.b@c" fails for want of a later dot, "a@.b" for an empty
    // part before it.
    const qsizetype dot = email.indexOf(QLatin1Char('.'), at + 1);
    if (dot < 0 || dot == at + 1)
        return false;
    return !email.endsWith(QLatin1Char('.'));
}

QString inviteKindLine(const QString &email)
{
    return trimUnicode(email).isEmpty() ? QStringLiteral("Ссылка на предъявителя")
                                        : QStringLiteral("Уйдёт письмом, сработает только у него");
}

QUrl inviteShareMailUrl(const QString &link)
{
    // Encoded by hand: everything but the unreserved characters, so "&", "?", "#" and an
    // already encoded line break ("%0A" becomes "%250A") stay inside the body.
    const QByteArray body = QUrl::toPercentEncoding(link);
    return QUrl(QStringLiteral("mailto:?body=") + QString::fromLatin1(body), QUrl::StrictMode);
}

} // namespace quillora
