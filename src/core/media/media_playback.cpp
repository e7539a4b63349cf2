#include "core/media/media_playback.h"

#include "core/async/completer.h"
#include "core/media/qt_media_engine.h"

#include <QPointer>

namespace quillora {

MediaPlaybackException::MediaPlaybackException(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

namespace {

class QtMediaPlayback final : public MediaPlayback {
public:
    explicit QtMediaPlayback(const QUrl &address)
        : m_engine(address, this, [this] { emit stateChanged(); })
    {
    }

    bool isInitialised() const override { return m_engine.isInitialised(); }
    bool isPlaying() const override { return m_engine.isPlaying(); }
    qint64 positionMs() const override { return m_engine.positionMs(); }
    qint64 durationMs() const override { return m_engine.durationMs(); }
    QString errorDescription() const override { return m_engine.errorDescription(); }
    void play() override { m_engine.play(); }
    void pause() override { m_engine.pause(); }
    void seek(qint64 positionMs) override { m_engine.seek(positionMs); }

private:
    QtMediaEngine m_engine;
};

} // namespace

std::unique_ptr<MediaPlayback> createQtMediaPlayback(const QUrl &address)
{
    return std::make_unique<QtMediaPlayback>(address);
}

QCoro::Task<> initialiseMedia(MediaPlayback &media, Clock &clock, Duration limit)
{
    if (!media.errorDescription().isEmpty())
        throw MediaPlaybackException(media.errorDescription());
    if (media.isInitialised())
        co_return;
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
