/*
 * Presents one category of the attachment store as list rows. Each store change syncs the rows by
 * attachment id and then emits stateChanged, while the reading state is not copied but looked up
 * in the tab when asked. If the store is destroyed first, the getters answer false or empty and
 * the rows stay as last synced.
 */
#include "features/chats/presentation/chat_attachments_model.h"

#include "features/chats/data/chat_attachment_store.h"
#include "features/chats/presentation/chat_model_values.h"

namespace quillora {

ChatAttachmentsModel::ChatAttachmentsModel(ChatAttachmentStore &store,
                                           ChatAttachmentCategory category, QObject *parent)
    : RowListModel(parent), m_store(&store), m_category(category)
{
    connect(&store, &ChatAttachmentStore::changed, this, &ChatAttachmentsModel::follow);
    // The signal covers only later changes, so entries the store already holds are taken in here.
    follow();
}

void ChatAttachmentsModel::follow()
{
    if (!m_store)
        return;
    syncByKey(m_store->tab(m_category).items,
              [](const ChatAttachmentEntry &entry) { return entry.attachmentId; });
    // Comes after the sync, so a handler sees rows and reading state from the same moment. Nothing
    // is compared first, so handlers may run with no value changed.
    emit stateChanged();
}

bool ChatAttachmentsModel::isLoading() const
{
    return m_store && m_store->tab(m_category).loading;
}

bool ChatAttachmentsModel::isLoadingMore() const
{
    return m_store && m_store->tab(m_category).loadingMore;
}

QString ChatAttachmentsModel::error() const
{
    return m_store ? m_store->tab(m_category).error.value_or(QString()) : QString();
}

bool ChatAttachmentsModel::hasMore() const
{
    // A stored cursor is the sign of a further page; without one the tab has been read to its end
    // or not read yet.
    return m_store && m_store->tab(m_category).cursor.has_value();
}

bool ChatAttachmentsModel::isAccessLost() const
{
    // Asked of the store as a whole, so both categories give the same answer.
    return m_store && m_store->isAccessLost();
}

QHash<int, QByteArray> ChatAttachmentsModel::roleNames() const
{
    return {
        {AttachmentIdRole, "attachmentId"},
        {MessageIdRole, "messageId"},
        {FileNameRole, "fileName"},
        {MimeTypeRole, "mimeType"},
        {ByteSizeRole, "byteSize"},
        {DownloadUrlRole, "downloadUrl"},
        {PreviewUrlRole, "previewUrl"},
        {PreviewStatusRole, "previewStatus"},
        {AuthorNameRole, "authorName"},
        {DurationRole, "duration"},
        {ImageRole, "image"},
        {VideoRole, "video"},
        {MessageCreatedAtRole, "messageCreatedAt"},
    };
}

QVariant ChatAttachmentsModel::valueOf(const ChatAttachmentEntry &entry, int role) const
{
    switch (role) {
    case AttachmentIdRole:
        return entry.attachmentId;
    case MessageIdRole:
        return entry.messageId;
    case FileNameRole:
        return entry.fileName;
    case MimeTypeRole:
        return entry.mimeType;
    case ByteSizeRole:
        return entry.byteSize;
    case DownloadUrlRole:
        return entry.downloadUrl;
    case PreviewUrlRole:
        return textValue(entry.previewUrl);
    case PreviewStatusRole:
        // Sent as a name rather than a number, so delegates compare text and do not depend on the
        // enum's order.
        return toName(entry.previewStatus);
    case AuthorNameRole:
        return textValue(entry.authorName);
    case DurationRole:
        return textValue(entry.readableDuration());
    case ImageRole:
        return entry.isImage();
    case VideoRole:
        return entry.isVideo();
    case MessageCreatedAtRole:
        return entry.messageCreatedAt.toDateTime();
    default:
        // Roles outside the enum give an invalid value; a derived model must handle its own roles
        // before falling back here.
        return {};
    }
}

} // namespace quillora

#include "moc_chat_attachments_model.cpp"
