/*
 * Builds a thread's bell menu and title menu from a few plain values, and runs the choices made in
 * them through one injected callback. Both menus take their level entries from one table, and
 * entries become variant maps only on their way to QML. The model holds the state last given to
 * update(); running a choice does not alter it, so a new level or membership shows only after the
 * next update(). choose() is guarded by the busy flag, while pick() goes past it.
 */
#include "features/conversation/presentation/threads/thread_follow_model.h"

#include "core/async/spawn.h"

#include <QPointer>

namespace quillora {

namespace {

// `name` is compared with the thread's level and ends the entry's key; `choice` is the string the
// run callback receives.
struct Level {
    const char *name;
    const char *shortLabel;
    const char *longLabel;
    const char *choice;
};
constexpr Level kLevels[] = {
    {"all", "Все", "Все сообщения", "notifyAll"},
    {"mentions", "Упоминания", "Только упоминания", "notifyMentions"},
    {"none", "Ничего", "Ничего", "notifyNone"},
};

constexpr int kBellGlyph = 0xE059;

QVariantList toList(const QList<ThreadMenuEntry> &entries)
{
    QVariantList out;
    for (const ThreadMenuEntry &entry : entries)
        out.append(entry.toVariantMap());
    return out;
}

// With stem "thread-bell-" and level "mentions", the second entry gets the key
// "thread-bell-mentions" and is checked; `disableCurrent` also disables it. A level outside the
// table matches no row, so nothing is checked and all three entries stay enabled.
QList<ThreadMenuEntry> levelEntries(const QString &stem, const QString &level, bool disableCurrent)
{
    QList<ThreadMenuEntry> out;
    for (const Level &l : kLevels) {
        ThreadMenuEntry entry;
        entry.key = stem + QLatin1String(l.name);
        entry.label = QString::fromUtf8(l.longLabel);
        entry.choice = QLatin1String(l.choice);
        entry.checked = level == QLatin1String(l.name);
        entry.enabled = !(disableCurrent && entry.checked);
        out.append(entry);
    }
    return out;
}

} // namespace

// Recurses through toList() for a submenu's entries and ends at entries whose own list is empty.
QVariantMap ThreadMenuEntry::toVariantMap() const
{
    return {{QStringLiteral("kind"), kind == Kind::divider   ? QStringLiteral("divider")
                                     : kind == Kind::submenu ? QStringLiteral("submenu")
                                                             : QStringLiteral("item")},
            {QStringLiteral("key"), key},
            {QStringLiteral("label"), label},
            {QStringLiteral("choice"), choice},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("checked"), checked},
            {QStringLiteral("enabled"), enabled},
            {QStringLiteral("danger"), danger},
            {QStringLiteral("entries"), toList(entries)}};
}

QString threadBellLabel(const QString &level)
{
    for (const Level &l : kLevels)
        if (level == QLatin1String(l.name))
            return QString::fromUtf8(l.shortLabel);
    return QStringLiteral("Все");
}

QList<ThreadMenuEntry> threadBellEntries(const QString &level)
{
    return levelEntries(QStringLiteral("thread-bell-"), level, true);
}

QList<ThreadMenuEntry> threadMenuEntries(bool joined, bool canRename, const QString &level)
{
    QList<ThreadMenuEntry> out;
    ThreadMenuEntry parent;
    parent.key = QStringLiteral("thread-menu-open-parent");
    parent.label = QStringLiteral("Перейти в группу");
    parent.choice = QStringLiteral("openParent");
    parent.icon = 0xE117; // message-square
    out.append(parent);
    if (canRename) {
        ThreadMenuEntry rename;
        rename.key = QStringLiteral("thread-menu-rename");
        rename.label = QStringLiteral("Переименовать");
        rename.choice = QStringLiteral("rename");
        rename.icon = 0xE1F9; // pencil
        out.append(rename);
    }
    ThreadMenuEntry divider;
    divider.kind = ThreadMenuEntry::Kind::divider;
    out.append(divider);
    ThreadMenuEntry notify;
    notify.kind = ThreadMenuEntry::Kind::submenu;
    notify.key = QStringLiteral("thread-menu-notify");
    notify.label = QStringLiteral("Уведомления");
    notify.icon = kBellGlyph;
    notify.entries = levelEntries(QStringLiteral("thread-menu-notify-"), level, false);
    out.append(notify);
    // The list holds copies, so the same divider value can be appended twice.
    out.append(divider);
    ThreadMenuEntry membership;
    if (joined) {
        membership.key = QStringLiteral("thread-menu-leave");
        membership.label = QStringLiteral("Покинуть ветку");
        membership.choice = QStringLiteral("leave");
        membership.icon = 0xE10E; // log-out
        membership.danger = true;
    } else {
        membership.key = QStringLiteral("thread-menu-join");
        membership.label = QStringLiteral("Подписаться на ветку");
        membership.choice = QStringLiteral("join");
        membership.icon = kBellGlyph;
    }
    out.append(membership);
    return out;
}

ThreadFollowModel::ThreadFollowModel(Run run, QObject *parent)
    : QObject(parent), m_run(std::move(run))
{
}

void ThreadFollowModel::update(bool joined, const QString &level, bool canRename)
{
    // One signal notifies every property, so an update that changes nothing must stop here, or QML
    // would read both menus again and get freshly built lists.
    if (joined == m_joined && level == m_level && canRename == m_canRename)
        return;
    m_joined = joined;
    m_level = level;
    m_canRename = canRename;
    emit changed();
}

QVariantList ThreadFollowModel::bellEntries() const
{
    return toList(threadBellEntries(m_level));
}

QVariantList ThreadFollowModel::menuEntries() const
{
    return toList(threadMenuEntries(m_joined, m_canRename, m_level));
}

void ThreadFollowModel::choose(const QString &choice)
{
    spawn(chooseNow(choice), "thread follow");
}

// `choice` is taken by value because the coroutine can outlive the caller's string once it
// suspends.
QCoro::Task<> ThreadFollowModel::chooseNow(QString choice)
{
    if (m_busy || !m_run)
        co_return;
    // Set before the first suspension, so a second call made while the choice runs returns at the
    // check above.
    m_busy = true;
    emit changed();
    // The model may be destroyed while the choice runs, so members are touched afterwards only if
    // this pointer is still set.
    QPointer self(this);
    try {
        co_await m_run(choice);
    } catch (...) {
        // A failed choice must free the button too, or it would stay busy and refuse each later
        // choice; the error then goes on to whoever awaits the task.
        if (self) {
            m_busy = false;
            emit changed();
        }
        throw;
    }
    if (!self)
        co_return;
    m_busy = false;
    emit changed();
}

void ThreadFollowModel::pick(const QString &choice)
{
    // Leaves the busy flag alone: a pick runs even during a choose(), and two picks start two
    // independent runs.
    if (m_run)
        spawn(m_run(choice), "thread menu");
}

} // namespace quillora

#include "moc_thread_follow_model.cpp"
