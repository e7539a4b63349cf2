/*
 * Builds the Qt-backed player and waits for a player to become ready. The wait turns two callbacks
 * into one awaitable result: stateChanged reports a load or an error, and a timer reports that the
 * limit has passed. Both outcomes pass through the same cleanup before the caller sees them.
 */
#include "core/media/media_playback.h"

#include "core/async/completer.h"
#include "core/media/qt_engine_playback.h"

#include <QPointer>

namespace quillora {

MediaPlaybackException::MediaPlaybackException(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

std::unique_ptr<MediaPlayback> createQtMediaPlayback(const QUrl &address)
{
    return std::make_unique<QtEnginePlayback<MediaPlayback>>(address);
}

QCoro::Task<> initialiseMedia(MediaPlayback &media, Clock &clock, Duration limit)
{
    if (!media.errorDescription().isEmpty())
        throw MediaPlaybackException(media.errorDescription());
    // Media that is already loaded returns here, with no watcher connected and no timer started.
    if (media.isInitialised())
        co_return;
    // The media may be destroyed while the coroutine is suspended, which would leave the reference
    // dangling; the QPointer turns null instead.
    QPointer<MediaPlayback> player(&media);
    QMetaObject::Connection watch;
    Timer deadline;
    // Only the watchers hold the producer: should both go, the wait breaks instead of hanging.
    auto result = [&] {
        Completer<> loaded;
        watch = QObject::connect(&media, &MediaPlayback::stateChanged, &media,
                                 [loaded, player]() mutable {
                                     if (!player)
                                         return;
                                     if (!player->errorDescription().isEmpty())
                                         loaded.completeError(
                                             MediaPlaybackException(player->errorDescription()));
                                     else if (player->isInitialised())
                                         loaded.complete();
                                 });
        deadline = clock.singleShot(limit, &media, [loaded]() mutable {
            loaded.completeError(MediaPlaybackException(kMediaDidNotStart));
        });
        return loaded.future();
    }();
    // The failure is kept rather than thrown at once, so the disconnect below runs on success and
    // on error alike.
    std::exception_ptr failure;
    try {
        co_await result;
    } catch (const BrokenPromiseException &) {
        failure = std::make_exception_ptr(MediaPlaybackException(kMediaDidNotStart));
    } catch (...) {
        failure = std::current_exception();
    }
    if (player)
        QObject::disconnect(watch);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace quillora

#include "moc_media_playback.cpp"
