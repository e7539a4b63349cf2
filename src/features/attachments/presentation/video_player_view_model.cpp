/*
 * Downloads a video attachment, starts a playback source on its bytes and exposes the outcome as a
 * state, texts and positions in milliseconds. The loaded coroutine ends either by storing m_source
 * or by calling fail, which sets m_headline; state is derived from those two. From then on the
 * source's signals drive the position and onFailure. Once close has set m_closed, a source that
 * becomes ready too late is disposed of instead of stored.
 */
#include "features/attachments/presentation/video_player_view_model.h"

#include "core/async/spawn.h"
#include "features/attachments/data/attachment_file_exceptions.h"
#include "features/attachments/domain/readable_format.h"
#include "features/attachments/presentation/attachments_scope.h"

#include <QLoggingCategory>

#include <algorithm>
#include <chrono>

namespace quillora {

namespace {

// The debug console only: a video that did not play is not an event of the diagnostics log.
Q_LOGGING_CATEGORY(lcVideo, "quillora.video")

QString describe(const std::exception_ptr &failure)
{
    // Rethrowing is the way to look inside an exception_ptr. The playback exception is caught
    // first so that its toString text is the one logged.
    try {
        std::rethrow_exception(failure);
    } catch (const VideoPlaybackException &e) {
        return e.toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

} // namespace

VideoPlayerViewModel::VideoPlayerViewModel(AttachmentsScope *scope, Attachment attachment,
                                           QString tempFolder, Clock &clock,
                                           VideoPlaybackFactory players, QObject *parent)
    : QObject(parent), m_scope(scope), m_attachment(std::move(attachment)),
      m_tempFolder(std::move(tempFolder)), m_clock(clock), m_players(std::move(players))
{
}

VideoPlayerViewModel::~VideoPlayerViewModel()
{
    close();
}

void VideoPlayerViewModel::close()
{
    // Set even without a source, so that a load still waiting sees it on resuming. A repeated
    // call, such as the destructor's after an explicit close, finds no source and does nothing
    // more.
    m_closed = true;
    if (m_source) {
        // Signals are cut before dispose, so nothing emitted during the shutdown reaches this
        // object, which may be in its destructor.
        disconnect(m_source.get(), nullptr, this, nullptr);
        m_source->dispose();
        m_source.reset();
    }
}

void VideoPlayerViewModel::load()
{
    spawn(loaded(), "video player");
}

QCoro::Task<> VideoPlayerViewModel::loaded()
{
    // One attempt per object: a second load does nothing, even after a failure.
    if (m_started || m_closed)
        co_return;
    m_started = true;
    // This object may be deleted while the coroutine waits, so after each wait self is tested
    // before a member is used. The MIME type is copied for the same reason: the failure log below
    // may run when the object is gone.
    QPointer self(this);
    const QString mimeType = m_attachment.mimeType;
    std::unique_ptr<VideoPlayerSource> source;
    std::exception_ptr failure;
    std::optional<QString> headline;
    std::optional<QString> detail;
    try {
        const QByteArray bytes = co_await fetchThroughScope(m_scope.data(), m_attachment.downloadUrl);
        if (!self || m_closed)
            co_return;
        source = VideoPlayerSource::fromBytes(bytes, m_attachment.fileName, mimeType, m_tempFolder,
                                              m_clock, m_players);
        co_await source->start();
    } catch (const AttachmentDownloadException &e) {
        failure = std::current_exception();
        headline = video_player_texts::kUnavailable;
        detail = e.message();
    } catch (const VideoPlaybackException &e) {
        failure = std::current_exception();
        headline = video_player_texts::kDidNotPlay;
        // An empty message leaves detail unset instead of holding an empty string.
        if (!e.message().isEmpty())
            detail = e.message();
    } catch (const std::exception &) {
        failure = std::current_exception();
        headline = video_player_texts::kDidNotPlay;
    }
    if (failure) {
        // Null when the failure came before fromBytes returned, for instance from the download.
        if (source)
            source->dispose();
        qCDebug(lcVideo).noquote() << "[video]" << mimeType << "did not play:" << describe(failure);
        // Each handler that records a failure also sets headline, so it holds a value here.
        if (self && !m_closed)
            fail(*headline, detail);
        co_return;
    }
    // While start was waiting the source was only a local, out of reach of close, so it has to be
    // disposed of here.
    if (!self || m_closed) {
        source->dispose();
        co_return;
    }
    m_source = std::move(source);
    connect(m_source.get(), &VideoPlayerSource::failure, this, &VideoPlayerViewModel::onFailure);
    connect(m_source.get(), &VideoPlayerSource::progress, this, [this](qint64 position, qint64 total) {
        // Duration comes first because it is the upper limit for the position, and clamp needs
        // that limit to be at least 0. A total of -1 gives 0 for both; position 1200 of 1000 gives
        // 1000.
        m_durationMs = std::max<qint64>(0, total);
        m_positionMs = std::clamp<qint64>(position, 0, m_durationMs);
        emit changed();
    });
    connect(m_source.get(), &VideoPlayerSource::playingChanged, this, &VideoPlayerViewModel::changed);
    // An output that arrived before the source was only remembered by setVideoOutput; it is passed
    // on now.
    if (m_output)
        m_source->setVideoOutput(m_output);
    // Progress emitted during start came before the connections above, so the first values are
    // read from the player directly.
    if (auto *player = m_source->playback(); player && player->isInitialised()) {
        m_durationMs = std::max<qint64>(0, player->durationMs());
        m_positionMs = std::clamp<qint64>(player->positionMs(), 0, m_durationMs);
    }
    emit changed();
}

void VideoPlayerViewModel::onFailure(const QString &description)
{
    qCDebug(lcVideo).noquote() << "[video]" << m_attachment.mimeType
                               << "stopped playing:" << description;
    if (m_closed)
        return;
    // Emptied before fail signals the change, so a toggle or seek made in response finds no
    // source.
    if (m_source) {
        disconnect(m_source.get(), nullptr, this, nullptr);
        // Disposed later: the failure is being reported from inside the source.
        VideoPlayerSource *gone = m_source.release();
        gone->dispose();
        gone->deleteLater();
    }
    fail(video_player_texts::kDidNotPlay, description);
}

void VideoPlayerViewModel::fail(const QString &headline, std::optional<QString> detail)
{
    m_headline = headline;
    m_detail = std::move(detail);
    emit changed();
}

QString VideoPlayerViewModel::state() const
{
    // A headline wins over everything else. With neither headline nor source the state is loading,
    // which also covers the time before load is called.
    if (m_headline)
        return QStringLiteral("error");
    return m_source ? QStringLiteral("ready") : QStringLiteral("loading");
}

QString VideoPlayerViewModel::headline() const
{
    return m_headline.value_or(QString());
}

QString VideoPlayerViewModel::positionText() const
{
    return readableDuration(std::chrono::milliseconds(m_positionMs));
}

QString VideoPlayerViewModel::durationText() const
{
    return readableDuration(std::chrono::milliseconds(m_durationMs));
}

void VideoPlayerViewModel::toggle()
{
    if (m_source && !m_closed)
        m_source->toggle();
}

void VideoPlayerViewModel::seek(double positionMs)
{
    if (!m_source || m_closed)
        return;
    // Adding 0.5 before the cut to an integer rounds to the nearest millisecond: 1499.6 becomes
    // 1500. Targets outside the video are moved to its start or end, and while the duration is 0
    // the target is 0.
    const qint64 target = std::clamp<qint64>(qint64(positionMs + 0.5), 0, m_durationMs);
    m_source->seek(target);
}

void VideoPlayerViewModel::seekBy(double deltaMs)
{
    // Counts from the last reported position; at 3000 a step of -5000 asks for -2000, which seek
    // turns into 0.
    seek(double(m_positionMs) + deltaMs);
}

void VideoPlayerViewModel::setVideoOutput(QObject *output)
{
    // Kept even without a source, since loaded hands it over later. A null output is remembered
    // but not passed to a running source.
    m_output = output;
    if (m_source && output)
        m_source->setVideoOutput(output);
}

} // namespace quillora

#include "moc_video_player_view_model.cpp"
