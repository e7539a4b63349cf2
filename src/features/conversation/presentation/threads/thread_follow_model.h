#pragma once
// A thread's header controls, as the conversation builds them from its thread controls: the
// follow button ("Подписаться" while not following, else the bell with the level and its menu)
// and the thread menu opened from the title. The entries of both menus are pure builders, so
// what each offers is a table; the choices run the conversation's thread actions. The follow
// button is busy while its choice runs, and a second tap meanwhile does nothing.

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

namespace quillora {

// One entry of a thread menu: a choice with its key and label, a divider, or the notifications
// submenu (its own entries).
struct ThreadMenuEntry {
    enum class Kind { item, divider, submenu };
    Kind kind = Kind::item;
    QString key;    // identity key ("thread-bell-all", "thread-menu-leave", ...)
    QString label;
    QString choice; // ThreadChoice name: join, leave, rename, openParent, notifyAll, ...
    int icon = 0;   // Lucide code point, 0 for none
    bool checked = false;
    bool enabled = true;
    bool danger = false;
    QList<ThreadMenuEntry> entries; // of a submenu
    bool operator==(const ThreadMenuEntry &) const = default;
    QVariantMap toVariantMap() const;
};

// The short label of a level in the bell ("Все" for a level the client does not know).
QString threadBellLabel(const QString &level);
// The bell menu: all, mentions, none; the current one checked and disabled.
QList<ThreadMenuEntry> threadBellEntries(const QString &level);
// The thread menu: open the parent, rename (with `canRename`), the notifications submenu (all
// three active, the current checked), leave (danger) while following, else join.
QList<ThreadMenuEntry> threadMenuEntries(bool joined, bool canRename, const QString &level);

class ThreadFollowModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool joined READ joined NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString level READ level NOTIFY changed)
    Q_PROPERTY(QString bellLabel READ bellLabel NOTIFY changed)
    Q_PROPERTY(QVariantList bellEntries READ bellEntries NOTIFY changed)
    Q_PROPERTY(QVariantList menuEntries READ menuEntries NOTIFY changed)
public:
    using Run = std::function<QCoro::Task<>(QString choice)>;

    explicit ThreadFollowModel(Run run, QObject *parent = nullptr);

    void update(bool joined, const QString &level, bool canRename);

    bool joined() const { return m_joined; }
    bool busy() const { return m_busy; }
    QString level() const { return m_level; }
    QString bellLabel() const { return threadBellLabel(m_level); }
    QVariantList bellEntries() const;
    QVariantList menuEntries() const;

    // The follow button and its bell menu: busy while the choice runs; ignored while busy.
    Q_INVOKABLE void choose(const QString &choice);
    QCoro::Task<> chooseNow(QString choice);
    // The thread menu's items: run at once, not awaited.
    Q_INVOKABLE void pick(const QString &choice);

signals:
    void changed();

private:
    Run m_run;
    bool m_joined = false;
    bool m_canRename = false;
    QString m_level = QStringLiteral("all");
    bool m_busy = false;
};

} // namespace quillora
