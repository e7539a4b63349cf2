/*
 * Builds the short Russian texts that describe a workspace: title, initial, role, count and the
 * countdown to its final deletion. Names are trimmed before use, with a fallback for blank ones.
 * Both countdown labels share one calculation of whole days and differ only in wording; the caller
 * passes the current time, so a label ages until it is asked for again.
 */
#include "features/workspace/presentation/workspace_labels.h"

#include "core/util/ru_plural.h"
#include "core/util/trim_unicode.h"

#include <QTextBoundaryFinder>

#include <chrono>

namespace quillora {

namespace {

QString trimmedName(const std::optional<QString> &name)
{
    return name ? trimUnicode(*name) : QString();
}

QString dayWord(qint64 days)
{
    return ruPlural(days, QStringLiteral("день"), QStringLiteral("дня"), QStringLiteral("дней"));
}

// Whole days left before `purgeAt`, truncated; none once it passed.
std::optional<qint64> daysLeft(Instant purgeAt, Instant now)
{
    // The sign is tested before the division because truncation goes towards zero: 30 minutes past
    // the purge would become 0 hours and read as the last day. With 47 hours left, 47 / 24 gives 1
    // day; with 23 hours, 0.
    const Duration remaining = purgeAt - now;
    if (remaining.count() < 0)
        return std::nullopt;
    return std::chrono::duration_cast<std::chrono::hours>(remaining).count() / 24;
}

} // namespace

QString workspaceTitle(const std::optional<QString> &name, const QString &blank)
{
    const QString trimmed = trimmedName(name);
    return trimmed.isEmpty() ? blank : trimmed;
}

QString workspaceInitial(const std::optional<QString> &name, const QString &blank)
{
    const QString trimmed = trimmedName(name);
    if (trimmed.isEmpty())
        return blank;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = finder.toNextBoundary();
    // The first boundary after the start may lie several UTF-16 units in; if none is found, one
    // unit is taken. Upper-casing can lengthen the text, as "ß" becomes "SS".
    return trimmed.left(end > 0 ? end : 1).toUpper();
}

QString workspaceRoleLabel(const QString &role)
{
    if (role == u"owner")
        return QStringLiteral("Владелец");
    if (role == u"admin")
        return QStringLiteral("Администратор");
    if (role == u"member")
        return QStringLiteral("Участник");
    if (role == u"guest")
        return QStringLiteral("Гость");
    return role;
}

QString workspaceCountText(qint64 count)
{
    return QString::number(count) + QLatin1Char(' ')
           + ruPlural(count, QStringLiteral("пространство"), QStringLiteral("пространства"),
                      QStringLiteral("пространств"));
}

QString workspaceGoingLabel(const std::optional<Instant> &purgeAt, Instant now)
{
    if (!purgeAt)
        return QStringLiteral("Удаляется");
    // No value and 0 differ here: none means the purge time has passed, 0 means less than 24 hours
    // remain.
    const auto days = daysLeft(*purgeAt, now);
    if (!days)
        return QStringLiteral("Удалено безвозвратно");
    if (*days == 0)
        return QStringLiteral("Удаляется — остался последний день");
    return QStringLiteral("Удаляется — осталось %1 %2").arg(*days).arg(dayWord(*days));
}

QString workspaceRemainingLabel(const std::optional<Instant> &purgeAt, Instant now)
{
    if (!purgeAt)
        return QStringLiteral("Удаляется");
    const auto days = daysLeft(*purgeAt, now);
    if (!days)
        return QStringLiteral("Удалено безвозвратно");
    if (*days == 0)
        return QStringLiteral("Остался последний день");
    return QStringLiteral("Осталось %1 %2").arg(*days).arg(dayWord(*days));
}

} // namespace quillora
