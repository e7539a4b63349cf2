#pragma once
// What one chat or thread row of the chat list shows, worked out from the chat and what the
// pane resolved for it (peer, sender name, outgoing status, the build's instant). QML only
// lays these values out; every text here is drawn as plain text.

#include "core/time/instant.h"
#include "features/chats/domain/chat_enums.h"
#include "features/chats/data/chat_list_store.h"
#include "features/gazebos/domain/gazebo_activity_hint.h"
#include "features/users/domain/workspace_user.h"

#include <QList>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <memory>
#include <optional>

namespace quillora {

// "Нет ответов" below 1, else the number and "ответ" / "ответа" / "ответов".
QString threadRepliesLabel(qint64 count);
// The count up to 99, else "99+".
QString unreadBadgeText(qint64 count);
// A count below 10 fits an 18 px circle; more is a pill at least 24 px wide.
bool unreadBadgeIsPill(qint64 count);
// The thread badge over a group picture of `size` px: round(0.42 × size).
int threadBadgeDiameter(int size);
// The tooltip of an outgoing status icon ("Отправляется", "Не отправлено", ...).
QString outgoingStatusTooltip(ChatListOutgoingStatus status);

struct ChatRowInputs {
    ChatListItemPtr chat;
    Instant now;
    QTimeZone zone = QTimeZone::systemTimeZone();
    bool dense = true;
    std::optional<WorkspaceUser> peer;
    std::optional<QString> senderName;
    std::optional<ChatListOutgoingStatus> outgoingStatus;
    QList<GazeboActivityHint> gazeboActivity;
    bool selected = false;
    // Threads only: the group's stored title and its listed row.
    std::optional<QString> parentTitle;
    ChatListItemPtr parentChat;
    bool saysGroup = true;
};

// The picture of a row: an avatar with initials (and an image over it when `url` is set), a
// picture of its own, or, for a thread, the group's picture with the thread badge or the plain
// thread disc.
enum class RowPicture { initials, image, threadOnGroup, threadDisc };
enum class GroupPicture { none, initials, image };

struct ChatRowValues {
    QString id;
    bool thread = false;
    bool direct = false;
    QString title;
    // A thread naming its group in the title line: the group's title; empty otherwise.
    QString groupInTitle;
    // A chat hosted by another workspace, and that workspace's name ("" when it has none).
    bool external = false;
    QString hostWorkspaceName;
    int pictureSize = 40;
    RowPicture picture = RowPicture::initials;
    QString initials;
    std::uint32_t color = 0;
    QString pictureUrl;
    bool presenceDot = false;
    QString presence; // the peer's presence name; empty without a peer
    GroupPicture groupPicture = GroupPicture::none;
    QString groupPictureUrl;
    QString groupInitials;
    std::uint32_t groupColor = 0;
    int threadBadge = 0;
    QString author; // the compact row's author line; empty when none
    // The preview line: a styled prefix ("Черновик: " in the accent colour, or "<name>: " in
    // the primary colour) and the text.
    QString previewPrefix;
    bool draftPrefix = false;
    QString previewText;
    bool fade = false;
    bool muted = false;
    bool pinned = false;
    QString timeLabel;
    QString status; // the outgoing status's name; empty when none
    QString statusTooltip;
    qint64 unread = 0;
    QString unreadText;
    bool unreadPill = false;
    bool mention = false;
    bool hasBadges = false;
    // Who is in the chat's gazebo, earliest joined first; the presence draws three faces at most.
    QList<GazeboActivityHint> gazeboActivity;
    bool dense = true;
    bool selected = false;
    bool thirdLine = false; // the compact row's invisible third line
    QString accessibleName;
    QString accessibleDescription;

    bool operator==(const ChatRowValues &) const = default;
};

ChatRowValues presentChatRow(const ChatRowInputs &in);

} // namespace quillora
