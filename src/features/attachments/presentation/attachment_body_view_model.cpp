/*
 * Holds what one attachment's place in a bubble shows and announces changes through `changed`,
 * after which QML reads the properties again. `setAttachment` stores the attachment and may start
 * a download; the bytes that arrive are measured by the shared media shapes, and that size feeds
 * `displaySize`. Each download takes a number from `m_downloads`, and a result whose number is no
 * longer current is dropped. A save runs beside the download with its own busy flag and error.
 * Both coroutines can resume after the model is deleted or disposed, so they test `self` before
 * any member.
 */
#include "features/attachments/presentation/attachment_body_view_model.h"

#include "core/async/spawn.h"
#include "features/attachments/data/attachment_downloader.h"
#include "features/attachments/data/attachment_file_exceptions.h"
#include "features/attachments/data/attachment_saver.h"
#include "features/attachments/domain/readable_format.h"
#include "features/attachments/presentation/attachment_image_provider.h"
#include "features/attachments/presentation/attachments_scope.h"
#include "features/attachments/presentation/video_tile_view_model.h"
#include "ui/kit/overlays.h"

#include <QFileInfo>

namespace quillora {

namespace {

bool isReadyPicture(const Attachment &attachment)
{
    return attachmentBodyKindOf(attachment) == AttachmentBodyKind::picture
           && pictureStateOf(attachment) == PictureState::ready;
}

} // namespace

AttachmentBodyViewModel::AttachmentBodyViewModel(AttachmentsScope *scope, MediaShapes &shapes,
                                                 Overlays *overlays, RevealFolder revealFolder,
                                                 QObject *parent)
    : QObject(parent), m_scope(scope), m_shapes(shapes), m_overlays(overlays),
      m_revealFolder(std::move(revealFolder))
{
}

AttachmentBodyViewModel::~AttachmentBodyViewModel()
{
    // The video tile is a child object and still exists here: QObject deletes its children only
    // after this body has run.
    dispose();
}

void AttachmentBodyViewModel::dispose()
{
    // The tile is disposed first; then `m_disposed` silences `notify`, and a fresh number outdates
    // a running download. A save already running is not stopped: its file may still arrive, but no
    // toast follows.
    if (m_videoTile)
        m_videoTile->dispose();
    m_disposed = true;
    m_downloads.begin();
}

void AttachmentBodyViewModel::notify()
{
    if (!m_disposed)
        emit changed();
}

void AttachmentBodyViewModel::setAttachment(const Attachment &attachment)
{
    if (m_disposed)
        return;
    // Copied before the overwrite, because the restart test below compares the old attachment with
    // the new one.
    const std::optional<Attachment> previous = m_attachment;
    m_attachment = attachment;
    // Starts on the first ready picture, on the step from not ready to ready, and when
    // `pictureDownloadRestarts` asks for it. Any other new object keeps the bytes already shown.
    // `m_attachment` must be set by now, since `startDownload` and `kind` read it.
    if (isReadyPicture(attachment)
        && (!previous || !isReadyPicture(*previous) || pictureDownloadRestarts(*previous, attachment)))
        startDownload();
    if (kind() == AttachmentBodyKind::video) {
        // Made once and reused for later video attachments. The tile gets the stored width before
        // its first attachment, because width changes from before it existed never reached it.
        if (!m_videoTile) {
            m_videoTile = new VideoTileViewModel(m_scope.data(), m_shapes, this);
            m_videoTile->setWindowWidth(m_windowWidth);
        }
        m_videoTile->setAttachment(attachment);
    }
    notify();
}

void AttachmentBodyViewModel::setWindowWidth(double width)
{
    if (m_windowWidth == width)
        return;
    m_windowWidth = width;
    if (m_videoTile)
        m_videoTile->setWindowWidth(width);
    notify();
}

AttachmentBodyKind AttachmentBodyViewModel::kind() const
{
    return m_attachment ? attachmentBodyKindOf(*m_attachment) : AttachmentBodyKind::uploading;
}

PictureState AttachmentBodyViewModel::pictureState() const
{
    return m_attachment ? pictureStateOf(*m_attachment) : PictureState::loading;
}

QSizeF AttachmentBodyViewModel::displaySize() const
{
    if (!m_attachment)
        return pictureDisplaySize(Attachment{}, std::nullopt, m_windowWidth);
    return pictureDisplaySize(*m_attachment, m_shapes.of(m_attachment->id), m_windowWidth);
}

QString AttachmentBodyViewModel::picturePhase() const
{
    // Failure is tested first because `pictureUndecodable` leaves the bytes in place: with both
    // set, the phase must be "failed".
    if (m_failure)
        return QStringLiteral("failed");
    return m_bytes.isEmpty() ? QStringLiteral("loading") : QStringLiteral("shown");
}

QUrl AttachmentBodyViewModel::pictureSource() const
{
    // Built from the address the bytes were fetched from, which for a picture with a preview is
    // not `downloadUrl`.
    return m_bytes.isEmpty() ? QUrl() : attachmentImageSource(m_fetchedUrl);
}

QString AttachmentBodyViewModel::localLocator() const
{
    return m_attachment ? m_attachment->localLocator.value_or(QString()) : QString();
}

QUrl AttachmentBodyViewModel::localSource() const
{
    const QString path = localLocator();
    return path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path);
}

QString AttachmentBodyViewModel::fileName() const
{
    return m_attachment ? m_attachment->fileName : QString();
}

QString AttachmentBodyViewModel::readableSize() const
{
    return m_attachment ? m_attachment->readableSize() : QString();
}

QString AttachmentBodyViewModel::downloadUrl() const
{
    return m_attachment ? m_attachment->downloadUrl : QString();
}

void AttachmentBodyViewModel::startDownload()
{
    // Taking a number first outdates any running download; clearing bytes and failure then returns
    // the phase to "loading". No signal is sent here, since `setAttachment` sends one at its end.
    const quint64 generation = m_downloads.begin();
    m_fetchedUrl = pictureFetchUrl(*m_attachment);
    m_bytes.clear();
    m_failure.reset();
    spawn(download(generation, m_attachment->id, m_fetchedUrl), "attachment picture");
}

QCoro::Task<> AttachmentBodyViewModel::download(quint64 generation, QString id, QString url)
{
    QPointer self(this);
    QByteArray bytes;
    std::optional<QString> failure;
    try {
        bytes = co_await fetchThroughScope(m_scope.data(), url);
    } catch (const AttachmentDownloadException &e) {
        failure = e.message();
    } catch (const std::exception &) {
        failure = attachment_body_texts::kDownloadFailed;
    }
    // `self` comes first, as the other tests read members that are gone with the model. If a
    // second download began while the first was waiting, the first one's bytes or error end here.
    if (!self || m_disposed || !m_downloads.isCurrent(generation))
        co_return;
    if (failure) {
        m_failure = failure;
        notify();
        co_return;
    }
    m_bytes = bytes;
    ++m_revision;
    measure(id, bytes);
    notify();
}

void AttachmentBodyViewModel::measure(const QString &id, const QByteArray &bytes)
{
    // One measurement runs at a time, and an id whose size is already known needs none.
    if (m_measurement && !m_measurement->isDone())
        return;
    if (m_shapes.of(id))
        return;
    QPointer self(this);
    // The callback can come after the model has gone, hence the guarded pointer. It drops the
    // finished handle and signals, so that `displaySize` is read again with the measured size.
    m_measurement = m_shapes.measure(id, bytes, [self] {
        if (!self || self->m_disposed)
            return;
        self->m_measurement.reset();
        self->notify();
    });
}

void AttachmentBodyViewModel::pictureUndecodable()
{
    // A report that comes when no bytes are held, as after a restart, is ignored, and an earlier
    // failure keeps its text.
    if (m_disposed || m_failure || m_bytes.isEmpty())
        return;
    m_failure = attachment_body_texts::kUndecodable;
    notify();
}

void AttachmentBodyViewModel::save(QRectF anchor)
{
    if (m_disposed || !m_scope || m_saving || !m_attachment)
        return;
    if (!m_scope->token())
        return;
    // Set before the coroutine starts: a QCoro task runs at once up to its first wait, so a save
    // that fails immediately clears the flag inside `spawn`. Set afterwards, it would stay true.
    m_saving = true;
    m_saveError.reset();
    notify();
    spawn(runSave(*m_attachment, anchor.isEmpty() ? std::nullopt : std::optional<QRectF>(anchor)),
          "save attachment");
}

QCoro::Task<> AttachmentBodyViewModel::runSave(Attachment attachment, std::optional<QRectF> anchor)
{
    Q_UNUSED(anchor); // the desktop save shows no sheet beside the control
    // The attachment came by value, so a new one placed during the save changes neither the
    // address nor the file name in use.
    QPointer self(this);
    QPointer<AttachmentsScope> scope = m_scope;
    std::optional<QString> error;
    std::exception_ptr unexpected;
    QString path;
    try {
        // Streamed to disk: a saved file never sits in memory whole, whatever its size.
        path = co_await saveThroughScope(scope.data(), attachment.downloadUrl, attachment.fileName,
                                         attachment.mimeType);
    } catch (const AttachmentDownloadException &e) {
        error = e.message();
    } catch (const AttachmentSaveException &) {
        error = attachment_body_texts::kSaveFailed;
    } catch (...) {
        // Not the person's to read, but the row must not stay busy: it can save again.
        unexpected = std::current_exception();
    }
    // The busy flag is cleared on every outcome, before an unexpected exception is passed on
    // below.
    if (self && !m_disposed) {
        m_saving = false;
        m_saveError = error;
        notify();
    }
    if (unexpected)
        std::rethrow_exception(unexpected);
    if (!self || m_disposed)
        co_return;
    // A failed save is shown through `saveError`, so it gets no toast.
    if (error || !m_overlays)
        co_return;
    // The saved file is never opened by itself; the toast names it and offers its folder.
    RevealFolder reveal = m_revealFolder;
    ToastAction action;
    if (reveal) {
        action.label = QStringLiteral("Показать в папке");
        // The callback holds its own copies of the function and the path, so it still works if the
        // toast outlasts the model.
        action.onAction = [reveal, path] { reveal(path); };
    }
    // Only the last part of the path is named: "/home/u/report.pdf" shows as "report.pdf".
    m_overlays->showToast(QStringLiteral("Файл сохранён: ") + QFileInfo(path).fileName(),
                          AppToastTone::Neutral, std::move(action));
}

} // namespace quillora

#include "moc_attachment_body_view_model.cpp"
