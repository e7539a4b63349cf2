#pragma once
// The new chat screen: it creates groups only. A public group is created at once from its
// title; a private one first opens the member page, where the creator picks the colleagues to
// invite (the signed-in user is always selected and never sent), and is created from there.
//
// The screen's QML owns it. Creation goes through the chat list store, which allows one at a
// time; both pages read its in-flight flag and its last error. The directory is read after the
// first frame when it is idle or failed. The member page's search shows the directory's search
// error in place of the list (a failure is no empty result).
//
// Every coroutine takes `QPointer self(this)` before its first await and checks
// `!self || m_disposed` after each one.

#include "core/util/ordered_set.h"
#include "core/util/row_list_model.h"
#include "features/users/presentation/user_row_view.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

namespace quillora {

class ChatListStore;
class Clock;
class UserDirectoryStore;

struct NewChatPerson {
    QString userId;
    UserRow user;
    bool selected = false;
    bool own = false;

    bool operator==(const NewChatPerson &) const = default;
};

class NewChatPeopleModel : public RowListModel<NewChatPerson> {
    Q_OBJECT
public:
    enum Role { UserIdRole = Qt::UserRole + 1, UserRole, SelectedRole, OwnRole, NameRole };
    using RowListModel::RowListModel;
    QHash<int, QByteArray> roleNames() const override;
    void show(std::vector<NewChatPerson> people)
    {
        syncByKey(std::move(people), [](const NewChatPerson &p) { return p.userId; });
    }

protected:
    QVariant valueOf(const NewChatPerson &person, int role) const override;
};

class NewChatViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString titleHint READ titleHint CONSTANT)
    Q_PROPERTY(QString accessType READ accessType WRITE setAccessType NOTIFY changed)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY changed)
    Q_PROPERTY(bool actionEnabled READ actionEnabled NOTIFY changed)
    Q_PROPERTY(bool creating READ creating NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // "form" or "members".
    Q_PROPERTY(QString page READ page NOTIFY changed)
    Q_PROPERTY(QString membersSubtitle READ membersSubtitle NOTIFY changed)
    Q_PROPERTY(bool membersActionEnabled READ membersActionEnabled NOTIFY changed)
    Q_PROPERTY(QString query READ query NOTIFY changed)
    // "" while the list shows people, else the text that stands in its place.
    Q_PROPERTY(QString peopleNotice READ peopleNotice NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *people READ people CONSTANT)

public:
    using CurrentUserId = std::function<std::optional<QString>()>;
    // A uniform pick in [0, count).
    using Pick = std::function<int(int count)>;

    static inline const QStringList kTitleHints = {
        QStringLiteral("Команда проекта"), QStringLiteral("Новости компании"),
        QStringLiteral("Маркетинг"), QStringLiteral("Идеи и планы")};
    static constexpr int kTitleLimit = 100;
    static constexpr double kCompactBelow = 600;
    static constexpr double kCardMaxWidth = 560;

    NewChatViewModel(ChatListStore &chats, UserDirectoryStore &directory, CurrentUserId me,
                     Clock &clock, Pick pick = {}, QObject *parent = nullptr);
    ~NewChatViewModel() override;

    // Below 600 px the form fills the body; from 600 it is a card at most 560 wide.
    Q_INVOKABLE static bool compactAt(double width) { return width < kCompactBelow; }

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString titleHint() const { return m_titleHint; }
    QString accessType() const { return m_accessType; }
    void setAccessType(const QString &accessType);
    bool hasTitle() const;
    bool canContinue() const;
    QString submitLabel() const;
    bool creating() const;
    bool actionEnabled() const { return canContinue() && !creating(); }
    QString errorText() const;
    QString page() const { return m_membersOpen ? QStringLiteral("members") : QStringLiteral("form"); }
    QStringList selected() const;
    QString membersSubtitle() const;
    bool hasInvitees() const;
    bool membersActionEnabled() const { return hasInvitees() && !creating(); }
    QString query() const;
    QString peopleNotice() const;
    QAbstractItemModel *people() { return &m_people; }
    const NewChatPeopleModel &peopleModel() const { return m_people; }

    // The screen's first frame is up: reads the directory when idle or failed.
    Q_INVOKABLE void shown();
    // The header action of the shown page.
    Q_INVOKABLE void act();
    // The back button: closes the member page (its selection is not kept), else leaves.
    Q_INVOKABLE void back();
    Q_INVOKABLE void toggle(const QString &userId);
    Q_INVOKABLE void setQuery(const QString &text);
    Q_INVOKABLE void dispose();

    QCoro::Task<> primaryAction();
    QCoro::Task<> createFromMembers();
    // The created chat's id, or none (nothing sent, or the store reports a failure).
    QCoro::Task<std::optional<QString>> create(QStringList userIds);

signals:
    void changed();
    void created(const QString &chatId);
    void closed();

private:
    void rebuild();
    std::optional<QString> me() const { return m_me ? m_me() : std::nullopt; }

    QPointer<ChatListStore> m_chats;
    QPointer<UserDirectoryStore> m_directory;
    CurrentUserId m_me;
    Clock &m_clock;
    QString m_title;
    QString m_titleHint;
    QString m_accessType;
    bool m_membersOpen = false;
    OrderedSet<QString> m_selected;
    NewChatPeopleModel m_people;
    bool m_disposed = false;
};

} // namespace quillora
