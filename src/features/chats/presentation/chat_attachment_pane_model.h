#pragma once
// The rows of one tab of a chat's attachment pane: the catalogue's entries (as the attachments
// model follows them) with what the pane adds per entry, kept by attachment id so a recycled
// tile or row finds its own again: the media tile's picture once its one fetch succeeded, and
// the file row's save in flight and its error line, and the file row's subtitle.

#include "features/chats/presentation/chat_attachments_model.h"

#include <QHash>
#include <QTimeZone>

namespace quillora {

class ChatAttachmentPaneModel : public ChatAttachmentsModel {
    Q_OBJECT
public:
    enum PaneRole {
        ThumbnailRole = MessageCreatedAtRole + 100, // the picture's image address; "" until fetched
        SavingRole,
        RowErrorRole,  // "" without one
        SubtitleRole,  // "<size> · <author> · <dd.MM.yyyy>"
    };
    Q_ENUM(PaneRole)

    ChatAttachmentPaneModel(ChatAttachmentStore &store, ChatAttachmentCategory category,
                            QTimeZone zone, QObject *parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;

    const ChatAttachmentEntry *entry(const QString &attachmentId) const;
    void setThumbnail(const QString &attachmentId, const QString &imageSource);
    void setSaving(const QString &attachmentId, bool saving, std::optional<QString> error);
    bool isSaving(const QString &attachmentId) const;

    // The file row's subtitle in `zone`: the readable size, the author when known and the
    // message's date, joined with " · ".
    static QString subtitle(const ChatAttachmentEntry &entry, const QTimeZone &zone);

protected:
    QVariant valueOf(const ChatAttachmentEntry &entry, int role) const override;

private:
    struct RowState {
        bool saving = false;
        std::optional<QString> error;
    };
    void changedRow(const QString &attachmentId, QList<int> roles);

    QTimeZone m_zone;
    QHash<QString, QString> m_thumbnails;
    QHash<QString, RowState> m_rowStates;
};

} // namespace quillora
