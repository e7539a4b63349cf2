#pragma once
// A message sound played through Qt Multimedia's QSoundEffect: the clip is decoded once into
// memory and played on the default audio output at the effect's default volume. Its object name
// is "quillora-" followed by the sound's name.

#include "core/time/clock.h"
#include "features/notifications/data/message_sound.h"
#include "features/notifications/data/sound_clip.h"

#include <memory>

class QSoundEffect;

namespace quillora {

class SoundEffectClip final : public SoundClip {
public:
    // How long loading a clip may take before it counts as failed.
    static constexpr Duration kLoadLimit = std::chrono::seconds(5);

    // Loads the sound's clip; fails with SoundOutputException when it cannot be loaded (or not
    // within kLoadLimit on `clock`).
    static QCoro::Task<std::shared_ptr<SoundClip>> open(MessageSound sound, Clock &clock);

    explicit SoundEffectClip(std::unique_ptr<QSoundEffect> effect);
    ~SoundEffectClip() override;

    QCoro::Task<> rewind() override;
    QCoro::Task<> resume() override;
    void dispose() override;

    QSoundEffect *effect() const { return m_effect.get(); }

private:
    std::unique_ptr<QSoundEffect> m_effect;
};

} // namespace quillora
