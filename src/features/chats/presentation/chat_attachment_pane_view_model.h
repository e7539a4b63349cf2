#pragma once
// One tab of a chat's attachment catalogue (media or files) as the attachment pane shows it:
// which body to draw, paging near the end of the list, one thumbnail fetch per media tile, the
// file rows' saves, and the entries the server reports gone. The pane's QML owns it.
//
// Media tiles: each attachment id is fetched at most once for the life of the pane, whatever
// the delegates do (they are recycled). The address is the ready preview, else the file itself
// for a picture; a video without a ready preview fetches nothing (its file can be a hundred
// megabytes, held in memory only to fail decoding as a picture), so its tile keeps its
// background and badge. The bytes land in the downloader's cache, where the picture provider
// finds them and decodes them at the cell's size on the thread pool.
//
// Only the server's own answer that the file is gone (403 or 404 of the attachment address)
// drops an entry; a refusal of the storage leg (an expired signature) is an ordinary failure.
//
// Every coroutine takes `QPointer self(this)` before its first await and checks
// `!self || m_disposed` after each one.

#include "features/attachments/presentation/attachments_scope.h"
#include "features/chats/data/catalogue_tab.h"
#include "features/chats/domain/chat_attachment_entry.h"
#include "features/chats/domain/chat_enums.h"
#include "features/chats/presentation/chat_attachment_pane_model.h"
#include "features/chats/presentation/chat_media_rows_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QTimeZone>

#include <functional>

namespace quillora {

class ChatAttachmentStore;
class Overlays;

class ChatAttachmentPaneViewModel : public QObject {
    Q_OBJECT
    // "loading", "error", "empty" or "items".
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    // Below the list: "" (nothing), "error" (the error and "Повторить") or "loadingMore".
    Q_PROPERTY(QString footNote READ footNote NOTIFY changed)
    Q_PROPERTY(bool media READ isMedia CONSTANT)
    // Saving needs the attachments services; without them file rows cannot be tapped.
    Q_PROPERTY(bool canSave READ canSave CONSTANT)
    Q_PROPERTY(QAbstractItemModel *entries READ entries CONSTANT)

public:
    // Opens the viewer of a picture or the player of a video; completes when it closes.
    using OpenViewer = std::function<QCoro::Task<>(ChatAttachmentEntry)>;
    using RevealFolder = std::function<void(const QString &savedPath)>;

    static constexpr double kPagingDistance = 600;
    static constexpr double kCellTarget = 140;

    ChatAttachmentPaneViewModel(ChatAttachmentStore &store, ChatAttachmentCategory category,
                                AttachmentsScope *scope, Overlays *overlays,
                                OpenViewer openViewer, RevealFolder revealFolder,
                                QTimeZone zone = QTimeZone::systemTimeZone(),
                                QObject *parent = nullptr);
    ~ChatAttachmentPaneViewModel() override;

    // The grid's columns for a width: one per 140 px, from 2 to 8.
    Q_INVOKABLE static int columnsFor(double width);

    QString body() const;
    QString errorText() const;
    QString emptyText() const;
    QString footNote() const;
    bool isMedia() const { return m_category == ChatAttachmentCategory::media; }
    bool canSave() const { return m_scope != nullptr; }
    QAbstractItemModel *entries() { return &m_model; }
    // The media grid's rows of `columns` entries: one model for the pane's life, regrouped when
    // the count changes (owned here, never by the caller).
    Q_INVOKABLE QAbstractItemModel *mediaRows(int columns);
    ChatAttachmentPaneModel &model() { return m_model; }
    // Whether a viewer or player opened from this pane is still open.
    bool viewerOpen() const { return m_openViewers > 0; }

    // The pane's first frame is up: reads the category's first page (unless already read).
    Q_INVOKABLE void shown();
    // A scroll notification of the vertical list.
    Q_INVOKABLE void scrolled(double offset, double maxExtent);
    Q_INVOKABLE void retry();
    // A tile came into view: starts its one fetch.
    Q_INVOKABLE void tileShown(const QString &attachmentId);
    Q_INVOKABLE void open(const QString &attachmentId);
    // `rowRect`: the row on screen, empty when it has no size yet.
    Q_INVOKABLE void save(const QString &attachmentId, const QRectF &rowRect = QRectF());
    // The pane went away: later answers touch nothing of it.
    Q_INVOKABLE void dispose();

    QCoro::Task<> fetchThumbnail(ChatAttachmentEntry entry);
    QCoro::Task<> saveFile(ChatAttachmentEntry entry, std::optional<QRectF> rect);
    QCoro::Task<> openViewer(ChatAttachmentEntry entry);

    // The address a tile fetches: the ready preview, else the file of a picture; none for a
    // video without a ready preview.
    static std::optional<QString> thumbnailAddress(const ChatAttachmentEntry &entry);

signals:
    void changed();

private:
    const CatalogueTab &tab() const;
    void gone(const QString &attachmentId);

    QPointer<ChatAttachmentStore> m_store;
    ChatAttachmentCategory m_category;
    QPointer<AttachmentsScope> m_scope;
    Overlays *m_overlays;
    OpenViewer m_openViewer;
    RevealFolder m_revealFolder;
    ChatAttachmentPaneModel m_model;
    ChatMediaRowsModel m_mediaRows{m_model};
    QSet<QString> m_fetched; // attachment ids whose tile fetch has started
    int m_openViewers = 0;
    bool m_disposed = false;
};

} // namespace quillora
