#pragma once
// The sound output of the application: one player per sound, opened the first time the sound
// is played and reused for every later play. Callers that ask for the same sound while its
// player opens share that one opening; an opening that fails is forgotten, so the next play
// tries again, while a player that opened but failed to rewind or start stays and is used again.

#include "core/async/shared_task.h"
#include "features/notifications/data/sound_clip.h"
#include "features/notifications/data/sound_output.h"

#include <map>
#include <memory>

namespace quillora {

class Clock;

class AudioSoundOutput final : public SoundOutput {
public:
    using OpenPlayer = std::function<QCoro::Task<std::shared_ptr<SoundClip>>(MessageSound)>;

    // `openPlayer` opens the player of a sound (tests give a scripted one).
    explicit AudioSoundOutput(OpenPlayer openPlayer);
    // Plays through Qt Multimedia (SoundEffectClip); `clock` bounds the loading of a clip.
    static std::unique_ptr<AudioSoundOutput> create(Clock &clock);
    ~AudioSoundOutput() override;

    QCoro::Task<> play(MessageSound sound, Admitted admitted) override;
    QCoro::Task<> dispose() override;

    // Whether the sound has an entry (an opening under way or an opened player).
    bool hasClip(MessageSound sound) const { return m_clips.count(sound) > 0; }

private:
    QCoro::Task<std::shared_ptr<SoundClip>> clipFor(MessageSound sound);
    static QCoro::Task<std::shared_ptr<SoundClip>>
    openAndForgetOnFailure(std::shared_ptr<AudioSoundOutput *> owner, OpenPlayer openPlayer,
                           MessageSound sound, quint64 entry);

    struct Entry {
        quint64 id;
        SharedTask<std::shared_ptr<SoundClip>> clip;
    };

    OpenPlayer m_openPlayer;
    std::map<MessageSound, Entry> m_clips;
    quint64 m_nextEntry = 0;
    // Lets an opening that ends after this output is gone see that it is.
    std::shared_ptr<AudioSoundOutput *> m_alive = std::make_shared<AudioSoundOutput *>(this);
};

} // namespace quillora
