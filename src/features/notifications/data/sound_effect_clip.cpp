/*
 * Loads a QSoundEffect by letting its status signal and a timer race to complete one `Completer`,
 * then wraps the effect in a clip if it became ready. The clip owns the effect until `dispose`;
 * after that `rewind` does nothing and `resume` throws.
 */
#include "features/notifications/data/sound_effect_clip.h"

#include "core/async/completer.h"
#include "features/notifications/data/sound_output.h"

#include <QSoundEffect>

namespace quillora {

namespace {

bool loaded(QSoundEffect::Status status)
{
    return status == QSoundEffect::Ready;
}

bool settled(QSoundEffect::Status status)
{
    return status == QSoundEffect::Ready || status == QSoundEffect::Error;
}

} // namespace

QCoro::Task<std::shared_ptr<SoundClip>> SoundEffectClip::open(MessageSound sound, Clock &clock)
{
    auto effect = std::make_unique<QSoundEffect>();
    effect->setObjectName(QStringLiteral("quillora-") + toName(sound));
    Completer<QSoundEffect::Status> done;
    // Connected before `setSource`, so no status change is missed. The effect is also the context
    // object, so the connection ends with it and the raw pointer is not used afterwards.
    QObject::connect(effect.get(), &QSoundEffect::statusChanged, effect.get(),
                     [done, source = effect.get()]() mutable {
                         if (settled(source->status()))
                             done.complete(source->status());
                     });
    effect->setSource(assetUrl(sound));
    // The status may already be final when `setSource` returns, so the wait does not rely on a
    // later signal.
    if (settled(effect->status()))
        done.complete(effect->status());
    // `Loading` serves as the mark of a timeout: `settled` never lets that status through from the
    // effect itself, so the code below can tell the two failures apart.
    Timer limit = clock.singleShot(kLoadLimit, nullptr, [done]() mutable {
        done.complete(QSoundEffect::Loading);
    });

    const QSoundEffect::Status status = co_await done.future();
    limit.cancel();
    if (!loaded(status)) {
        throw SoundOutputException(status == QSoundEffect::Error
                                       ? QStringLiteral("%1 could not be loaded").arg(assetPath(sound))
                                       : QStringLiteral("%1 did not load in time").arg(assetPath(sound)));
    }
    co_return std::make_shared<SoundEffectClip>(std::move(effect));
}

SoundEffectClip::SoundEffectClip(std::unique_ptr<QSoundEffect> effect) : m_effect(std::move(effect))
{
}

SoundEffectClip::~SoundEffectClip() = default;

QCoro::Task<> SoundEffectClip::rewind()
{
    // A sound effect always starts from the beginning; stopping it ends a play under way.
    if (m_effect)
        m_effect->stop();
    co_return;
}

QCoro::Task<> SoundEffectClip::resume()
{
    if (!m_effect)
        throw SoundOutputException(QStringLiteral("the player was released"));
    // Checked again at each play, because the status seen while opening may have changed since.
    if (m_effect->status() == QSoundEffect::Error)
        throw SoundOutputException(QStringLiteral("%1 cannot be played").arg(m_effect->objectName()));
    m_effect->play();
    co_return;
}

void SoundEffectClip::dispose()
{
    m_effect.reset();
}

} // namespace quillora
