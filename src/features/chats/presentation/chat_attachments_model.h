#pragma once
// One tab (media or files) of a chat's attachment catalogue for the attachments screen and the
// information panes: the tab's entries in display order, and the tab's reading state. Follows
// the chat attachment store change by change.

#include "core/util/row_list_model.h"
#include "features/chats/domain/chat_attachment_entry.h"
#include "features/chats/domain/chat_enums.h"

#include <QPointer>

namespace quillora {

class ChatAttachmentStore;

class ChatAttachmentsModel : public RowListModel<ChatAttachmentEntry> {
    Q_OBJECT
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool loadingMore READ isLoadingMore NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY stateChanged)
    Q_PROPERTY(bool accessLost READ isAccessLost NOTIFY stateChanged)

public:
    enum Role {
        AttachmentIdRole = Qt::UserRole + 1,
        MessageIdRole,
        FileNameRole,
        MimeTypeRole,
        ByteSizeRole,
        DownloadUrlRole,
        PreviewUrlRole,    // "" when none
        PreviewStatusRole, // "pending", "ready", "failed", "unsupported"
        AuthorNameRole,    // "" when none
        DurationRole,      // "m:ss" or "h:mm:ss"; "" when none
        ImageRole,
        VideoRole,
        MessageCreatedAtRole,
    };
    Q_ENUM(Role)

    ChatAttachmentsModel(ChatAttachmentStore &store, ChatAttachmentCategory category,
                         QObject *parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;
    ChatAttachmentCategory category() const { return m_category; }

    bool isLoading() const;
    bool isLoadingMore() const;
    QString error() const;
    bool hasMore() const;
    bool isAccessLost() const;

signals:
    void stateChanged();

protected:
    QVariant valueOf(const ChatAttachmentEntry &entry, int role) const override;

private:
    void follow();

    QPointer<ChatAttachmentStore> m_store;
    ChatAttachmentCategory m_category;
};

} // namespace quillora
