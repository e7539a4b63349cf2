#pragma once
// The state of one opening of a colleague's profile card: what the caller knew is shown at once,
// the person is read again from the server once, and the result replaces it (the person), drops
// it (the person no longer exists) or adds a note that it may be out of date (a failed read).
// A read that ends after the card closed changes nothing.
//
//     UserProfileCardModel card(directory, clock, userId, knownUser, hasMessageAction);
//     card.start();   // the one read of this opening
//     ...
//     card.close();   // the card went away

#include "core/time/clock.h"
#include "features/users/domain/workspace_user.h"
#include "features/users/presentation/user_row_view.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace quillora {

class UserDirectoryStore;

class UserProfileCardModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString userId READ userId CONSTANT)
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY changed)
    Q_PROPERTY(quillora::UserRow user READ row NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool gone READ gone NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // Without a person: the line in place of the card's content.
    Q_PROPERTY(QString unavailableText READ unavailableText NOTIFY changed)
    // With a person and a failed read: "Показываем последнее, что знаем — обновить не удалось."
    Q_PROPERTY(QString staleNote READ staleNote NOTIFY changed)
    Q_PROPERTY(bool canMessage READ canMessage CONSTANT)
public:
    // `directory` and `clock` must outlive the model.
    UserProfileCardModel(UserDirectoryStore &directory, Clock &clock, QString userId,
                         std::optional<WorkspaceUser> user, bool canMessage,
                         QObject *parent = nullptr);

    // Starts the one read of this opening; later calls do nothing.
    void start();
    // The card went away: a read that ends later changes nothing.
    void close();

    QString userId() const { return m_userId; }
    const std::optional<WorkspaceUser> &user() const { return m_user; }
    bool hasUser() const { return m_user.has_value(); }
    UserRow row() const;
    bool loading() const { return m_loading; }
    bool gone() const { return m_gone; }
    QString error() const { return m_error.value_or(QString()); }
    QString unavailableText() const;
    QString staleNote() const;
    bool canMessage() const { return m_canMessage; }
    bool closed() const { return m_closed; }

signals:
    void changed();

private:
    QCoro::Task<> read();

    QPointer<UserDirectoryStore> m_directory;
    Clock &m_clock;
    QString m_userId;
    std::optional<WorkspaceUser> m_user;
    bool m_canMessage = false;
    bool m_loading = true;
    bool m_gone = false;
    std::optional<QString> m_error;
    bool m_requested = false;
    bool m_closed = false;
};

} // namespace quillora
