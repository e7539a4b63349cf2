#pragma once
// The home's information pane of a direct chat: the other person (from the directory, read
// again from the server when shown), the chat's attachment catalogue, mute, archive and delete.
//
// The person is read again once when the pane opens and after that at most once for each
// `profileVersion` the directory shows: a server that keeps answering an older version than a
// profile event put into the directory would otherwise start one read after another without
// end. When the read is older, the directory's copy is shown and the reading stops.
//
// Mute follows `muted` with a `muteUntil` still ahead (an expired timed mute counts as unmuted).
//
// Every coroutine takes `QPointer self(this)` before its first await and checks
// `!self || m_disposed` after each one before touching a member.

#include "features/chats/data/chat_attachment_store.h"
#include "features/chats/domain/chat_list_item.h"
#include "features/home/presentation/info_pane_services.h"
#include "features/users/domain/workspace_user.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <optional>

namespace quillora {

class DirectInfoPaneViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString chatId READ chatId CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool ready READ isReady NOTIFY changed)
    Q_PROPERTY(QString contactName READ contactName NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool contactGone READ contactGone NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    Q_PROPERTY(quillora::ChatAttachmentStore *attachments READ attachments NOTIFY changed)

public:
    static inline const QString kLoadFailedText =
        QStringLiteral("Не удалось загрузить данные контакта");
    static inline const QString kRefreshFailedText = QStringLiteral("Не удалось обновить профиль");

    DirectInfoPaneViewModel(InfoPaneServices services, ChatListItem row, InfoPaneActions actions,
                            QObject *parent = nullptr);
    ~DirectInfoPaneViewModel() override;

    // The pane is shown: makes the catalogue and starts the contact's load (once); from then on
    // it follows the directory and the chat list.
    void show();
    // The pane went away: ends the catalogue. Also run by the destructor.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    const QString &chatId() const { return m_row.id; }
    // The list's current row of the chat, else the one the pane was opened with.
    ChatListItem row() const;
    QString title() const { return row().title; }
    bool isReady() const { return m_attachments != nullptr; }
    // None while the person is gone.
    std::optional<WorkspaceUser> contact() const;
    QString contactName() const;
    bool loading() const { return m_loading; }
    bool contactGone() const { return m_contactGone; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    // Muted now: `muted` with `muteUntil` ahead or without end.
    bool muted() const;
    ChatAttachmentStore *attachments() const { return m_attachments; }
    qint64 knownVersion() const { return m_knownVersion; }
    bool refreshing() const { return m_refreshing.has_value(); }

    QCoro::Task<> loadContact(bool retry = false);
    QCoro::Task<> toggleMute();
    // None on success (the home hears the chat was hidden), else the text to show.
    QCoro::Task<std::optional<QString>> archive();
    QCoro::Task<std::optional<QString>> deleteChat();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void toggleMuteNow();
    Q_INVOKABLE void close();
    Q_INVOKABLE void searchThisChat();
    Q_INVOKABLE void openMessage(const QString &messageId);

signals:
    void changed();

private:
    void onDependencyChanged();
    QCoro::Task<> refreshContact(WorkspaceUser user);
    // A re-read of this version has not been started yet.
    bool mayReread(qint64 version) const { return !m_rereadVersions.contains(version); }

    InfoPaneServices m_services;
    ChatListItem m_row;
    InfoPaneActions m_actions;

    QPointer<ChatAttachmentStore> m_attachments;
    std::optional<WorkspaceUser> m_contact;
    bool m_contactGone = false;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_loadStarted = false;
    qint64 m_knownVersion = -1;
    std::optional<qint64> m_refreshing;
    QSet<qint64> m_rereadVersions;
    bool m_shown = false;
    bool m_disposed = false;
};

} // namespace quillora
