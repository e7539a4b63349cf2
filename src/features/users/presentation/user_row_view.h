#pragma once
// How a person reads in every row, header and card: initials, avatar colour, the e-mail line
// and the presence line with its stale wording. One rule for the whole client, so a person
// looks the same in the chat list, the conversation header, member lists and the profile card.
//
//     const UserRowView view(user);
//     view.initials();                              // "АС"
//     view.presenceSubtitle(clock.now(), stale);    // "Был(а) в сети сегодня в 09:05"
//
// QML reads the same values through `UserRow` (a value built at one moment) or the user list
// model's roles.

#include "features/users/domain/workspace_user.h"

#include <QColor>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <utility>

namespace quillora {

// A person's row values at one moment, for QML (`row.initials`, `row.presenceText`).
struct UserRow {
    Q_GADGET
    Q_PROPERTY(QString userId MEMBER userId CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString initials MEMBER initials CONSTANT)
    Q_PROPERTY(QColor avatarColor MEMBER avatarColor CONSTANT)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT)
    Q_PROPERTY(bool hasAvatarUrl MEMBER hasAvatarUrl CONSTANT)
    Q_PROPERTY(QString avatarUrl MEMBER avatarUrl CONSTANT)
    Q_PROPERTY(QString presence MEMBER presence CONSTANT)
    Q_PROPERTY(bool online MEMBER online CONSTANT)
    Q_PROPERTY(QString presenceText MEMBER presenceText CONSTANT)
    Q_PROPERTY(QString email MEMBER email CONSTANT)
    Q_PROPERTY(QString jobTitle MEMBER jobTitle CONSTANT)
    Q_PROPERTY(QString about MEMBER about CONSTANT)
public:
    QString userId;
    QString title;
    QString initials;
    QColor avatarColor;
    QString subtitle;      // empty when there is none
    bool hasAvatarUrl = false;
    QString avatarUrl;     // may be blank while hasAvatarUrl is set
    QString presence;      // "busy", "online", "away", "offline", "unknown"
    bool online = false;
    QString presenceText;  // presenceSubtitle at the moment the row was built
    QString email;         // trimmed
    QString jobTitle;      // trimmed
    QString about;         // trimmed

    bool operator==(const UserRow &) const = default;
};

class UserRowView {
public:
    explicit UserRowView(WorkspaceUser user) : m_user(std::move(user)) {}

    // "?" for an anonymous person; else the title split on runs of white space, "@", ".", "_"
    // and "-": no piece "?", one piece its first two user-perceived characters, more the first
    // character of each of the first two; upper-cased.
    QString initials() const;
    // The same rule over any title, without the anonymous test.
    static QString initialsOf(const QString &title);
    // The identity colour of the person's id.
    QColor avatarColor() const;
    // The trimmed e-mail when it is not empty and differs from the title.
    std::optional<QString> subtitle() const;
    // The presence line at `now`: connected states by name (stale: "Последний статус: …");
    // otherwise the last-seen time in `zone` ("недавно" below five minutes, "сегодня",
    // "вчера" by calendar date, else the date), or "Не в сети" / stale "Статус неизвестен"
    // without one.
    QString presenceSubtitle(Instant now, bool stale = false,
                             const QTimeZone &zone = QTimeZone::systemTimeZone()) const;

    UserRow row(Instant now, bool stale = false) const;

private:
    WorkspaceUser m_user;
};

} // namespace quillora

Q_DECLARE_METATYPE(quillora::UserRow)
