/*
 * Lays per-attachment display state over the catalogue rows. Thumbnail address, save flag and
 * error line live in hashes keyed by attachment id, apart from the entries themselves. The setters
 * write the hash first and then announce the touched roles, so a view that re-reads through
 * valueOf finds the new value; roles not added here go to the base model.
 */
#include "features/chats/presentation/chat_attachment_pane_model.h"

#include "features/attachments/domain/readable_format.h"

#include <QDateTime>

namespace quillora {

ChatAttachmentPaneModel::ChatAttachmentPaneModel(ChatAttachmentStore &store,
                                                 ChatAttachmentCategory category, QTimeZone zone,
                                                 QObject *parent)
    : ChatAttachmentsModel(store, category, parent), m_zone(std::move(zone))
{
}

QHash<int, QByteArray> ChatAttachmentPaneModel::roleNames() const
{
    QHash<int, QByteArray> names = ChatAttachmentsModel::roleNames();
    names.insert(ThumbnailRole, "thumbnail");
    names.insert(SavingRole, "saving");
    names.insert(RowErrorRole, "rowError");
    names.insert(SubtitleRole, "subtitle");
    return names;
}

// The pointer aims into the row storage, so copy the entry before anything that can change the
// rows. Null when the id is not listed.
const ChatAttachmentEntry *ChatAttachmentPaneModel::entry(const QString &attachmentId) const
{
    for (const ChatAttachmentEntry &row : rows()) {
        if (row.attachmentId == attachmentId)
            return &row;
    }
    return nullptr;
}

void ChatAttachmentPaneModel::setThumbnail(const QString &attachmentId, const QString &imageSource)
{
    // An id without a picture reads as an empty string, so setting an empty address on it ends
    // here too.
    if (m_thumbnails.value(attachmentId) == imageSource)
        return;
    m_thumbnails.insert(attachmentId, imageSource);
    changedRow(attachmentId, {ThumbnailRole});
}

void ChatAttachmentPaneModel::setSaving(const QString &attachmentId, bool saving,
                                        std::optional<QString> error)
{
    // The whole state is replaced, so starting a new save without an error also clears the line
    // left by a failed one.
    m_rowStates.insert(attachmentId, RowState{saving, std::move(error)});
    changedRow(attachmentId, {SavingRole, RowErrorRole});
}

bool ChatAttachmentPaneModel::isSaving(const QString &attachmentId) const
{
    return m_rowStates.value(attachmentId).saving;
}

QString ChatAttachmentPaneModel::subtitle(const ChatAttachmentEntry &entry, const QTimeZone &zone)
{
    QStringList parts{readableByteSize(entry.byteSize)};
    if (entry.authorName && !entry.authorName->trimmed().isEmpty())
        parts << *entry.authorName;
    // The day is the one in the given zone: a message sent at 22:30 UTC on 31 December is dated
    // 01.01 of the next year in UTC+3.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(entry.messageCreatedAt.millis(), zone);
    parts << at.toString(QStringLiteral("dd.MM.yyyy"));
    return parts.join(QStringLiteral(" · "));
}

QVariant ChatAttachmentPaneModel::valueOf(const ChatAttachmentEntry &entry, int role) const
{
    switch (role) {
    case ThumbnailRole:
        return m_thumbnails.value(entry.attachmentId);
    case SavingRole:
        return m_rowStates.value(entry.attachmentId).saving;
    case RowErrorRole:
        return m_rowStates.value(entry.attachmentId).error.value_or(QString());
    case SubtitleRole:
        return subtitle(entry, m_zone);
    default:
        return ChatAttachmentsModel::valueOf(entry, role);
    }
}

// An id without a row emits nothing, yet its state stays in the hashes and is read if the row
// appears later.
void ChatAttachmentPaneModel::changedRow(const QString &attachmentId, QList<int> roles)
{
    const auto &all = rows();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].attachmentId == attachmentId) {
            const QModelIndex at = index(static_cast<int>(i));
            emit dataChanged(at, at, roles);
            return;
        }
    }
}

} // namespace quillora

#include "moc_chat_attachment_pane_model.cpp"
