/*
 * Turns one catalogue tab into what the pane draws, and the pane's calls into store reads,
 * thumbnail fetches, viewer openings and file saves. The body and footer getters keep no copy:
 * they compute from the tab when read, and each store change is passed on as changed so that
 * bindings read them again. Fetches and saves work on their own copy of the entry and report back
 * by attachment id, because rows may move or vanish while they wait. Once disposed, the pane
 * starts no new work and finished downloads no longer touch the model.
 */
#include "features/chats/presentation/chat_attachment_pane_view_model.h"

#include "core/async/spawn.h"
#include "features/attachments/data/attachment_file_exceptions.h"
#include "features/attachments/data/attachment_saver.h"
#include "features/attachments/presentation/attachment_image_provider.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "features/chats/data/chat_attachment_store.h"
#include "ui/kit/overlays.h"

#include <QFileInfo>
#include <QJSEngine>

#include <algorithm>
#include <cmath>

namespace quillora {

namespace {
const QString kSaveFailed = QStringLiteral("Не удалось сохранить файл");
} // namespace

ChatAttachmentPaneViewModel::ChatAttachmentPaneViewModel(
    ChatAttachmentStore &store, ChatAttachmentCategory category, AttachmentsScope *scope,
    Overlays *overlays, OpenViewer openViewer, RevealFolder revealFolder, QTimeZone zone,
    QObject *parent)
    : QObject(parent),
      m_store(&store),
      m_category(category),
      m_scope(scope),
      m_overlays(overlays),
      m_openViewer(std::move(openViewer)),
      m_revealFolder(std::move(revealFolder)),
      m_model(store, category, std::move(zone))
{
    // m_model connected to the store while the members were being built, and Qt runs slots in
    // connection order, so its rows are already synced when changed goes out.
    connect(&store, &ChatAttachmentStore::changed, this, [this] {
        if (!m_disposed)
            emit changed();
    });
}

ChatAttachmentPaneViewModel::~ChatAttachmentPaneViewModel()
{
    dispose();
}

void ChatAttachmentPaneViewModel::dispose()
{
    if (m_disposed)
        return;
    // The destructor calls dispose as well, so the flag makes a second call do nothing.
    m_disposed = true;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
}

int ChatAttachmentPaneViewModel::columnsFor(double width)
{
    // A width of 500 gives 500 / 140 = 3.57, so 3 columns; 100 gives 0 and is raised to 2; 1400
    // gives 10 and is cut to 8. A width of zero, before layout, also ends at 2.
    const int columns = width > 0 ? static_cast<int>(std::floor(width / kCellTarget)) : 0;
    return std::clamp(columns, 2, 8);
}

QAbstractItemModel *ChatAttachmentPaneViewModel::mediaRows(int columns)
{
    // Handed to QML by a call, which would otherwise make it the script engine's to delete.
    QJSEngine::setObjectOwnership(&m_mediaRows, QJSEngine::CppOwnership);
    m_mediaRows.setColumns(columns);
    return &m_mediaRows;
}

const CatalogueTab &ChatAttachmentPaneViewModel::tab() const
{
    // The result is a reference, so the fallback for a vanished store needs static storage; a
    // plain local would dangle.
    static const CatalogueTab none;
    return m_store ? m_store->tab(m_category) : none;
}

QString ChatAttachmentPaneViewModel::body() const
{
    const CatalogueTab &t = tab();
    // Entries already read win over loading and errors, so a failed later read keeps the list and
    // shows only in footNote. A tab not yet asked counts as loading, which keeps the empty text
    // from flashing before the first read.
    if (!t.asked || (t.loading && t.items.empty()))
        return QStringLiteral("loading");
    if (t.error && t.items.empty())
        return QStringLiteral("error");
    if (t.items.empty())
        return QStringLiteral("empty");
    return QStringLiteral("items");
}

QString ChatAttachmentPaneViewModel::errorText() const
{
    return tab().error.value_or(QString());
}

QString ChatAttachmentPaneViewModel::emptyText() const
{
    return isMedia() ? QStringLiteral("Здесь пока нет фотографий и видео")
                     : QStringLiteral("Здесь пока нет файлов");
}

QString ChatAttachmentPaneViewModel::footNote() const
{
    const CatalogueTab &t = tab();
    if (t.error)
        return QStringLiteral("error");
    if (t.loadingMore)
        return QStringLiteral("loadingMore");
    return QString();
}

void ChatAttachmentPaneViewModel::shown()
{
    if (m_disposed || !m_store)
        return;
    spawn(m_store->open(m_category), "attachment pane open");
}

void ChatAttachmentPaneViewModel::scrolled(double offset, double maxExtent)
{
    if (m_disposed || !m_store)
        return;
    // With a maxExtent of 2000 the next page is asked for from offset 1400 on. A list with less
    // than 600 left to scroll passes at offset 0, so a short first page can still grow.
    if (offset >= maxExtent - kPagingDistance)
        spawn(m_store->loadMore(m_category), "attachment pane page");
}

void ChatAttachmentPaneViewModel::retry()
{
    if (m_disposed || !m_store)
        return;
    spawn(m_store->retry(m_category), "attachment pane retry");
}

std::optional<QString> ChatAttachmentPaneViewModel::thumbnailAddress(const ChatAttachmentEntry &entry)
{
    if (entry.previewStatus == PreviewStatus::ready && entry.previewUrl && !entry.previewUrl->isEmpty())
        return *entry.previewUrl;
    // This test must follow the preview check: a video with a ready preview has already returned
    // its address above.
    if (entry.isVideo())
        return std::nullopt;
    return entry.downloadUrl;
}

void ChatAttachmentPaneViewModel::tileShown(const QString &attachmentId)
{
    if (m_disposed || m_fetched.contains(attachmentId))
        return;
    const ChatAttachmentEntry *entry = m_model.entry(attachmentId);
    if (!entry)
        return;
    // Marked before the fetch starts and not unmarked on failure, so a recycled delegate cannot
    // start a second one. An id that is not listed returned earlier unmarked and can still be
    // fetched later.
    m_fetched.insert(attachmentId);
    spawn(fetchThumbnail(*entry), "attachment tile");
}

QCoro::Task<> ChatAttachmentPaneViewModel::fetchThumbnail(ChatAttachmentEntry entry)
{
    const std::optional<QString> address = thumbnailAddress(entry);
    if (!address)
        co_return;
    QPointer self(this);
    try {
        // The result is not used here; the wait only makes sure that the row gets its image
        // address after the download has succeeded.
        co_await fetchThroughScope(m_scope.data(), *address);
    } catch (const AttachmentDownloadException &failure) {
        // Other download failures end quietly: the entry stays and its tile has no picture.
        if (self && !m_disposed && failure.gone())
            gone(entry.attachmentId);
        co_return;
    }
    if (!self || m_disposed)
        co_return;
    m_model.setThumbnail(entry.attachmentId, attachmentImageSource(*address).toString());
}

void ChatAttachmentPaneViewModel::gone(const QString &attachmentId)
{
    if (m_store)
        m_store->drop(attachmentId);
}

void ChatAttachmentPaneViewModel::open(const QString &attachmentId)
{
    if (m_disposed || !m_openViewer)
        return;
    const ChatAttachmentEntry *entry = m_model.entry(attachmentId);
    if (!entry || (!entry->isImage() && !entry->isVideo()))
        return;
    spawn(openViewer(*entry), "attachment pane viewer");
}

QCoro::Task<> ChatAttachmentPaneViewModel::openViewer(ChatAttachmentEntry entry)
{
    QPointer self(this);
    // A count rather than a flag, because a second viewer may open before the first one closes.
    ++m_openViewers;
    // The copy lives in the coroutine's frame, so the callable and its captures outlast this
    // object if the pane is deleted while the viewer is open.
    OpenViewer opener = m_openViewer;
    co_await opener(std::move(entry));
    // The disposed flag is deliberately left out of this check: the count has to come down even
    // after dispose.
    if (self)
        --m_openViewers;
}

void ChatAttachmentPaneViewModel::save(const QString &attachmentId, const QRectF &rowRect)
{
    // A second tap on a file still being saved is refused, while different files may be saved side
    // by side.
    if (m_disposed || !m_scope || !m_scope->token() || m_model.isSaving(attachmentId))
        return;
    const ChatAttachmentEntry *entry = m_model.entry(attachmentId);
    if (!entry)
        return;
    // Set before the coroutine starts, so the guard above already holds for the next tap.
    m_model.setSaving(attachmentId, true, std::nullopt);
    spawn(saveFile(*entry, rowRect.isEmpty() ? std::nullopt : std::optional<QRectF>(rowRect)),
          "attachment pane save");
}

QCoro::Task<> ChatAttachmentPaneViewModel::saveFile(ChatAttachmentEntry entry,
                                                    std::optional<QRectF> rect)
{
    Q_UNUSED(rect); // the desktop save shows no sheet beside the row
    QPointer self(this);
    QPointer<AttachmentsScope> scope = m_scope;
    std::optional<QString> error;
    bool isGone = false;
    QString path;
    try {
        // Streamed to disk: a saved file never sits in memory whole, whatever its size.
        path = co_await saveThroughScope(scope.data(), entry.downloadUrl, entry.fileName,
                                         entry.mimeType);
    } catch (const AttachmentDownloadException &failure) {
        error = failure.message();
        isGone = failure.gone();
    } catch (const AttachmentSaveException &) {
        error = kSaveFailed;
    }
    if (!self || m_disposed)
        co_return;
    // Runs on success and failure alike; otherwise the row would stay busy and refuse further
    // saves.
    m_model.setSaving(entry.attachmentId, false, error);
    if (isGone) {
        gone(entry.attachmentId);
        co_return;
    }
    // A failure is told by the row's own error line, so the toast is kept for success.
    if (error || !m_overlays)
        co_return;
    // The saved file is never opened by itself; the toast names it and offers its folder.
    ToastAction action;
    // Without a callback the toast has no button. The action captures copies of the callback and
    // the path, not this object, so it still works after the pane is gone.
    if (RevealFolder reveal = m_revealFolder) {
        action.label = QStringLiteral("Показать в папке");
        action.onAction = [reveal, path] { reveal(path); };
    }
    m_overlays->showToast(QStringLiteral("Файл сохранён: ") + QFileInfo(path).fileName(),
                          AppToastTone::Neutral, std::move(action));
}

} // namespace quillora

#include "moc_chat_attachment_pane_view_model.cpp"
