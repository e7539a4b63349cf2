/*
 * Turns a chat and what was resolved for it into the finished values of its row. presentChatRow
 * fills one ChatRowValues step by step, and its helpers read from that object as well as write to
 * it, so the order of steps matters: the kind flags and picture size come before the picture, and
 * the spoken description comes last, built from fields already filled. The small label functions
 * hold the wording and limits for counts, badges and statuses.
 */
#include "features/chats/presentation/chat_row_presenter.h"

#include "core/util/identity_color.h"
#include "core/util/ru_plural.h"
#include "features/chats/domain/chat_preview.h"
#include "features/chats/domain/chat_row_view.h"
#include "features/chats/presentation/group_marks.h"
#include "features/users/presentation/user_row_view.h"

#include <cmath>

namespace quillora {

namespace {


// Absent and blank texts both come out empty, so callers need only one isEmpty test.
QString trimmed(const std::optional<QString> &text)
{
    return text ? text->trimmed() : QString();
}

// Tries three sources for the group's picture in order: the listed parent's image, the listed
// parent's initials, then the stored title with the parent's id. If none is available,
// groupPicture stays `none` and the row falls back to the plain thread disc.
void presentThreadPicture(const ChatRowInputs &in, ChatRowValues &v)
{
    const std::optional<QString> parentId = in.chat->parentChatId();
    const QString storedTitle = trimmed(in.parentTitle);
    if (in.parentChat && in.parentChat->avatarUrl && !in.parentChat->avatarUrl->isEmpty()) {
        v.groupPicture = GroupPicture::image;
        v.groupPictureUrl = *in.parentChat->avatarUrl;
        v.groupInitials = chatInitials(in.parentChat->title);
        v.groupColor = 0xFF4F7BD9;
    } else if (in.parentChat) {
        const ChatRowView group(*in.parentChat);
        v.groupPicture = GroupPicture::initials;
        v.groupInitials = group.initials();
        v.groupColor = group.avatarColor();
    } else if (parentId && !storedTitle.isEmpty()) {
        v.groupPicture = GroupPicture::initials;
        v.groupInitials = chatInitials(storedTitle);
        // The colour comes from the parent's id, not its title, so a renamed group changes its
        // initials here but keeps its colour.
        v.groupColor = identityColor(*parentId);
    }
    v.picture = v.groupPicture == GroupPicture::none ? RowPicture::threadDisc
                                                     : RowPicture::threadOnGroup;
    v.threadBadge = threadBadgeDiameter(v.pictureSize);
}

void presentPicture(const ChatRowInputs &in, ChatRowValues &v)
{
    const ChatListItem &chat = *in.chat;
    if (v.thread) {
        presentThreadPicture(in, v);
        return;
    }
    const bool ownUrl = chat.avatarUrl && !chat.avatarUrl->isEmpty();
    // RowPicture::image is left for chats that are not direct, have no peer and carry their own
    // URL. A direct chat's avatar still travels in pictureUrl, while the picture kind stays
    // `initials`.
    if (in.peer || !ownUrl || chat.kind == ChatKind::direct) {
        v.picture = RowPicture::initials;
        if (in.peer) {
            const UserRowView person(*in.peer);
            v.initials = person.initials();
            v.color = person.avatarColor().rgba();
            v.presenceDot = true;
            v.presence = toName(in.peer->presence);
            // With a peer, the person's avatar is used and the chat's own avatarUrl is ignored.
            v.pictureUrl = in.peer->avatarUrl.value_or(QString());
        } else {
            const ChatRowView row(chat);
            v.initials = row.initials();
            v.color = row.avatarColor();
            v.pictureUrl = chat.avatarUrl.value_or(QString());
        }
        return;
    }
    v.picture = RowPicture::image;
    v.pictureUrl = *chat.avatarUrl;
    v.initials = chatInitials(chat.title);
    v.color = 0xFF4F7BD9;
}

// Picks the preview by priority: a draft that is not blank, then the last message, and for a
// thread without a last message its reply count.
void presentPreview(const ChatRowInputs &in, ChatRowValues &v, const QString &senderName)
{
    const ChatListItem &chat = *in.chat;
    const QString draft = chat.draft ? chat.draft->text.trimmed() : QString();
    if (!draft.isEmpty()) {
        v.previewPrefix = QStringLiteral("Черновик: ");
        v.draftPrefix = true;
        v.previewText = draft;
        return;
    }
    // Chats other than threads come here even without a last message and then get "Нет сообщений";
    // only threads go on to the reply label.
    if (!v.thread || chat.lastMessage) {
        const std::optional<QString> preview = previewOf(chat);
        const QString name = senderName.trimmed();
        // The sender prefix needs an actual preview text, so the placeholder never appears as
        // something a person wrote.
        if (name.isEmpty() || !preview || preview->isEmpty()) {
            v.previewText = preview && !preview->isEmpty() ? *preview
                                                            : QStringLiteral("Нет сообщений");
            return;
        }
        v.previewPrefix = name + QStringLiteral(": ");
        v.previewText = *preview;
        return;
    }
    const QString replies = threadRepliesLabel(chat.threadReplyCount());
    // The generic group wording is used only when the row should name its group but has no title
    // for it. With 3 replies it reads "Ветка в группе · 3 ответа"; with a known title just "3
    // ответа".
    v.previewText = in.saysGroup && trimmed(in.parentTitle).isEmpty()
                        ? QStringLiteral("Ветка в группе · ") + replies
                        : replies;
}

// Joins the parts in the order they are spoken and skips empty ones. It reads only `v`, so a field
// filled after this call would be missing from the description.
QString describe(const ChatRowValues &v)
{
    QStringList parts;
    if (!v.groupInTitle.isEmpty())
        parts << QStringLiteral("ветка в группе ") + v.groupInTitle;
    // The title line is silent to screen readers, so the host's mark is said here, in the
    // words of its tooltip.
    if (v.external)
        parts << externalGroupTooltip(v.hostWorkspaceName);
    if (v.pinned)
        parts << QStringLiteral("Закреплён");
    if (v.muted)
        parts << QStringLiteral("Без звука");
    if (v.mention)
        parts << QStringLiteral("Вас упомянули");
    if (!v.statusTooltip.isEmpty())
        parts << v.statusTooltip;
    // Removes the two characters ": " that presentPreview appended, so "Имя: " is spoken as "от
    // Имя". A draft prefix is excluded because it names no sender.
    if (!v.draftPrefix && !v.previewPrefix.isEmpty())
        parts << QStringLiteral("от ") + v.previewPrefix.chopped(2);
    // The author line and the sender prefix are never both set, because presentChatRow passes an
    // empty sender name when it fills `author`; the sender is said once.
    if (!v.author.isEmpty())
        parts << QStringLiteral("от ") + v.author;
    if (!v.timeLabel.isEmpty())
        parts << v.timeLabel;
    return parts.join(QStringLiteral(", "));
}

} // namespace

QString threadRepliesLabel(qint64 count)
{
    if (count < 1)
        return QStringLiteral("Нет ответов");
    static const QString one = QStringLiteral("ответ");
    static const QString few = QStringLiteral("ответа");
    static const QString many = QStringLiteral("ответов");
    return QStringLiteral("%1 %2").arg(count).arg(ruPlural(count, one, few, many));
}

QString unreadBadgeText(qint64 count)
{
    // 99 is still shown as a number; 100 is the first count to become "99+".
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

bool unreadBadgeIsPill(qint64 count)
{
    return count >= 10;
}

int threadBadgeDiameter(int size)
{
    // Rounds to the nearest pixel: a 40 px picture gives 16.8 and so 17, a 56 px one gives 23.52
    // and so 24.
    return static_cast<int>(std::lround(0.42 * size));
}

QString outgoingStatusTooltip(ChatListOutgoingStatus status)
{
    switch (status) {
    case ChatListOutgoingStatus::pending: return QStringLiteral("Отправляется");
    case ChatListOutgoingStatus::failed: return QStringLiteral("Не отправлено");
    case ChatListOutgoingStatus::sent: return QStringLiteral("Отправлено");
    case ChatListOutgoingStatus::delivered: return QStringLiteral("Доставлено");
    case ChatListOutgoingStatus::read: return QStringLiteral("Прочитано");
    }
    // Reached only by a value outside the enumerators; the empty text is then skipped by describe.
    return {};
}

// `in.chat` must not be null, since it is dereferenced without a check. The other pointers and
// optionals may be empty.
ChatRowValues presentChatRow(const ChatRowInputs &in)
{
    const ChatListItem &chat = *in.chat;
    ChatRowValues v;
    v.id = chat.id;
    v.thread = chat.kind == ChatKind::thread;
    v.direct = chat.kind == ChatKind::direct;
    v.dense = in.dense;
    v.selected = in.selected;
    v.title = v.direct && in.peer ? in.peer->title() : chat.title;
    if (v.thread && in.saysGroup)
        v.groupInTitle = trimmed(in.parentTitle);
    v.external = chat.external();
    if (v.external)
        v.hostWorkspaceName = chat.hostWorkspaceName().value_or(QString());
    // Must be set before presentPicture, which derives the thread badge's diameter from it.
    v.pictureSize = in.dense ? 40 : 56;
    presentPicture(in, v);

    const QString senderName = trimmed(in.senderName);
    // The sender appears in one of three ways: not at all in a direct chat, as a preview prefix in
    // a dense row, or on its own line otherwise.
    const bool authorLine = !v.direct && !in.dense && !senderName.isEmpty();
    if (authorLine) {
        v.author = senderName;
        // The name has its own line; the preview follows without a prefix.
        ChatRowInputs plain = in;
        // Setting this and clearing the parent title makes a thread without a last message use the
        // "Ветка в группе · " wording here, even when the group's title is known.
        plain.saysGroup = true;
        plain.parentTitle.reset();
        presentPreview(plain, v, QString());
    } else {
        // Only this branch sets `fade` or `thirdLine`; a row with an author line leaves both
        // false.
        presentPreview(in, v, !v.direct && in.dense ? senderName : QString());
        v.fade = in.dense;
        v.thirdLine = !in.dense;
    }

    // The mute state and the time label use the same `in.now`, so the row describes a single
    // instant.
    v.muted = chat.mutedAt(in.now);
    v.pinned = chat.pinned;
    v.timeLabel = ChatRowView(chat).timeLabel(in.now, in.zone);
    if (in.outgoingStatus) {
        v.status = toName(*in.outgoingStatus);
        v.statusTooltip = outgoingStatusTooltip(*in.outgoingStatus);
    }
    v.unread = chat.unreadCount;
    if (v.unread > 0) {
        v.unreadText = unreadBadgeText(v.unread);
        v.unreadPill = unreadBadgeIsPill(v.unread);
    }
    v.mention = chat.mentionCount > 0;
    v.gazeboActivity = in.gazeboActivity;
    // Only gazebo activity, unread messages and mentions count here; pin, mute and outgoing status
    // do not.
    v.hasBadges = !in.gazeboActivity.isEmpty() || v.unread > 0 || v.mention;
    // The title, the preview and the unread count, as every chat row of the client says it;
    // a thread's group, the marks, the author and the time go to the description (so a group's
    // name names only the group's own row).
    v.accessibleName = chatAccessibleName(
        v.title, v.draftPrefix ? v.previewPrefix + v.previewText : v.previewText, v.unread);
    // Has to follow the steps above, because it reads the marks, status, author and time they
    // filled in.
    v.accessibleDescription = describe(v);
    return v;
}

} // namespace quillora
