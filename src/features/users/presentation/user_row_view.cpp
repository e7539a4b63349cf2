/*
 * Turns a person's record into the texts and colour that rows and cards show. The single-value
 * methods each work one value out of the stored user, and row() calls them and copies the
 * remaining fields, so a UserRow agrees with direct calls. The presence line depends on the moment
 * passed in, so a built row does not age: a fresh line needs a new row.
 */
#include "features/users/presentation/user_row_view.h"

#include "core/util/identity_color.h"
#include "core/util/initials.h"
#include "core/util/trim_unicode.h"

#include <QDateTime>

#include <chrono>

namespace quillora {

namespace {

bool separatesInitials(char32_t c)
{
    return isUnicodeWhiteSpace(c) || c == U'@' || c == U'.' || c == U'_' || c == U'-';
}

QString trimmedOrEmpty(const std::optional<QString> &text)
{
    return text ? trimUnicode(*text) : QString();
}

} // namespace

QString UserRowView::initials() const
{
    if (m_user.isAnonymous())
        return QStringLiteral("?");
    return initialsOf(m_user.title());
}

QString UserRowView::initialsOf(const QString &title)
{
    // The namespace must be spelled out: a plain initialsOf would find this one-argument member
    // first and hide the three-argument function.
    return quillora::initialsOf(title, separatesInitials, QStringLiteral("?"));
}

QColor UserRowView::avatarColor() const
{
    return QColor::fromRgba(identityColor(m_user.id));
}

std::optional<QString> UserRowView::subtitle() const
{
    const QString email = trimmedOrEmpty(m_user.email);
    // A title that already is the e-mail would otherwise appear on both lines; the comparison is
    // case-sensitive.
    if (email.isEmpty() || email == m_user.title())
        return std::nullopt;
    return email;
}

QString UserRowView::presenceSubtitle(Instant now, bool stale, const QTimeZone &zone) const
{
    switch (m_user.presence) {
    case PresenceStatus::busy:
        return stale ? QStringLiteral("Последний статус: занят") : QStringLiteral("Занят");
    case PresenceStatus::online:
        return stale ? QStringLiteral("Последний статус: в сети") : QStringLiteral("В сети");
    case PresenceStatus::away:
        return stale ? QStringLiteral("Последний статус: отошёл") : QStringLiteral("Отошёл");
    case PresenceStatus::offline:
    case PresenceStatus::unknown:
        break;
    }
    if (!m_user.lastSeenAt)
        return stale ? QStringLiteral("Статус неизвестен") : QStringLiteral("Не в сети");

    // A last-seen time ahead of `now` gives a negative span and skips "недавно". At 4 min 59 s the
    // line is still "недавно"; at exactly 5 min the clock time appears.
    const Duration ago = now - *m_user.lastSeenAt;
    if (ago >= Duration::zero() && ago < std::chrono::minutes(5))
        return QStringLiteral("Был(а) в сети недавно");

    const QDateTime seen = QDateTime::fromMSecsSinceEpoch(m_user.lastSeenAt->millis(), zone);
    // Both dates are taken in the same zone, or "сегодня" and "вчера" would be wrong near
    // midnight.
    const QDate today = QDateTime::fromMSecsSinceEpoch(now.millis(), zone).date();
    const QString time = seen.toString(QStringLiteral("HH:mm"));
    // Calendar dates, not a 24-hour step back from midnight, which misses the day after a
    // daylight-saving change.
    if (seen.date() == today)
        return QStringLiteral("Был(а) в сети сегодня в ") + time;
    // Seen at 23:50 and read at 00:10 is 20 minutes ago but another date, so it gives "вчера в
    // 23:50".
    if (seen.date() == today.addDays(-1))
        return QStringLiteral("Был(а) в сети вчера в ") + time;
    return QStringLiteral("Был(а) в сети ") + seen.toString(QStringLiteral("dd.MM")) + QStringLiteral(" в ")
           + time;
}

UserRow UserRowView::row(Instant now, bool stale) const
{
    UserRow row;
    row.userId = m_user.id;
    row.title = m_user.title();
    row.initials = initials();
    row.avatarColor = avatarColor();
    row.subtitle = subtitle().value_or(QString());
    row.hasAvatarUrl = m_user.avatarUrl.has_value();
    row.avatarUrl = m_user.avatarUrl.value_or(QString());
    row.presence = toName(m_user.presence);
    row.online = m_user.presence == PresenceStatus::online;
    // No zone is passed, so rows use the system time zone.
    row.presenceText = presenceSubtitle(now, stale);
    row.email = trimmedOrEmpty(m_user.email);
    row.jobTitle = trimmedOrEmpty(m_user.jobTitle);
    row.about = trimmedOrEmpty(m_user.about);
    return row;
}

} // namespace quillora

#include "moc_user_row_view.cpp"
