#pragma once
// ChatsApi over the HTTP transport, each request bounded to 20 s. Headers, in this order: the
// contract header, the bearer token, "Content-Type: application/json" for creating calls and
// commands, "Accept: application/json"; the workspace header is the HTTP client's job.
//
// Failures: no connection "Нет соединения" (detail "<path> did not reach the server: ..."); a
// success reply that is no JSON object the call's text (detail "malformed response: ...");
// a record without what it needs, or with a member of the wrong type, "Сервер вернул неполный
// ответ"; a refusal the call's text, or for creating calls and commands the text of the
// server's code, with the detail "[<METHOD> ]<path> failed with HTTP <status>[ (<code>)]".

#include "core/net/api_conventions.h"
#include "core/net/http_client.h"
#include "core/time/clock.h"
#include "features/chats/data/chats_api.h"

#include <QUrl>

namespace quillora {

class HttpChatsApi final : public ChatsApi {
public:
    HttpChatsApi(QUrl baseUrl, HttpClient &client, Clock &clock);

    QCoro::Task<ChatListPage> list(QString token, bool archived = false,
                                   std::optional<QString> cursor = std::nullopt) override;
    QCoro::Task<ChatSyncPage> sync(QString cursor, QString token) override;
    QCoro::Task<ThreadPage> myThreads(std::optional<QString> cursor, QString token) override;
    QCoro::Task<ThreadPage> threads(bool archived, std::optional<QString> cursor, QString chatId,
                                    QString token) override;
    QCoro::Task<ChatListItem> thread(QString token, QString threadId) override;
    QCoro::Task<std::optional<QString>> groupTitle(QString chatId, QString token) override;
    QCoro::Task<GroupChatDetails> groupDetails(QString chatId, QString token) override;
    QCoro::Task<ChatMemberPage> members(QString chatId, std::optional<QString> cursor,
                                        QString token) override;
    QCoro::Task<ChatAttachmentPage> attachments(ChatAttachmentCategory category, QString chatId,
                                                std::optional<QString> cursor,
                                                QString token) override;
    QCoro::Task<ChatAccess> accessTo(QString chatId, QString token) override;

    QCoro::Task<ChatListItem> createDirect(QString colleagueId, QString token) override;
    QCoro::Task<ChatListItem> createGroup(QString accessType, QStringList memberIds, QString token,
                                          QString title) override;

    QCoro::Task<> updateGroup(std::optional<QString> avatarAttachmentId, QString chatId,
                              bool removeAvatar, bool clearDescription, QString commandId,
                              std::optional<QString> description, QString token,
                              QString title) override;
    QCoro::Task<Json> setArchived(bool archived, QString chatId, QString token) override;
    QCoro::Task<ChatListItem> setMuted(QString chatId, QString commandId, qint64 expectedVersion,
                                       bool muted, QString token) override;
    QCoro::Task<ChatListItem> setPinned(QString chatId, QString commandId, qint64 expectedVersion,
                                        bool pinned, QString token) override;
    QCoro::Task<ChatListItem> saveDraft(QString chatId, QString commandId,
                                        qint64 expectedRevision,
                                        std::optional<QString> replyToMessageId, QString token,
                                        QString text) override;
    QCoro::Task<ChatListItem> clearDraft(QString chatId, QString commandId,
                                         qint64 expectedRevision, QString token) override;
    QCoro::Task<Json> deleteChat(QString chatId, QString token) override;
    QCoro::Task<Json> leaveChat(QString chatId, QString token) override;
    QCoro::Task<Json> addMembers(QString chatId, QString commandId, QStringList memberIds,
                                 QString token) override;
    QCoro::Task<Json> addBot(QString chatId, QString botId, QString commandId,
                             QString token) override;
    QCoro::Task<Json> removeMember(QString chatId, QString commandId, QString userId,
                                   QString token) override;
    QCoro::Task<Json> setMemberRole(QString chatId, QString commandId, QString userId,
                                    QString role, QString token) override;
    QCoro::Task<Json> transferOwnership(QString chatId, QString commandId, QString token,
                                        QString userId) override;
    QCoro::Task<ChatListItem> createThread(QString commandId, QString chatId,
                                           QString rootMessageId, QString token,
                                           std::optional<QString> title) override;
    QCoro::Task<ChatListItem> joinThread(bool join, QString token, QString threadId) override;
    QCoro::Task<ChatListItem> setThreadNotify(QString level, QString token,
                                              QString threadId) override;
    QCoro::Task<ChatListItem> renameThread(QString commandId, QString token, QString threadId,
                                           QString title) override;

    std::unique_ptr<InviteListing> invitesOf(QString chatId) override;

    // The texts of refused creating calls and commands by server code (exact matches); none
    // for a code without one.
    static std::optional<QString> createMessageFor(const QString &code);
    static std::optional<QString> commandMessageFor(const QString &code);

private:
    enum class Kind { Read, Create, Command };

    QCoro::Task<HttpResponse> send(QByteArray method, QString path, QueryItems query,
                                   std::optional<Json> body, QString token);
    // Sends and checks the status for the kind of call; the decoded reply object.
    QCoro::Task<Json> call(Kind kind, QString text, QByteArray method, QString path,
                           QueryItems query, std::optional<Json> body, QString token);
    QCoro::Task<Json> get(QString text, QString path, QueryItems query, QString token);
    QCoro::Task<Json> command(QString text, QByteArray method, QString path, Json body,
                              QString token);
    QCoro::Task<ChatListItem> commandChat(QString text, QByteArray method, QString path,
                                          Json body, QString token);

    QUrl m_baseUrl;
    HttpClient &m_client;
    Clock &m_clock;
};

} // namespace quillora
