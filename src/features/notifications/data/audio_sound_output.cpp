/*
 * Keeps one shared opening task per sound in `m_clips`; `play` awaits it through `clipFor`,
 * rewinds the clip and asks `admitted` just before starting it. Entries carry an id from
 * `m_nextEntry`, so an opening that fails late erases its own entry and not a newer one for the
 * same sound. `m_alive` is a shared cell with the output's address, which the destructor sets to
 * null.
 */
#include "features/notifications/data/audio_sound_output.h"

#include "features/notifications/data/sound_effect_clip.h"

namespace quillora {

AudioSoundOutput::AudioSoundOutput(OpenPlayer openPlayer) : m_openPlayer(std::move(openPlayer)) {}

AudioSoundOutput::~AudioSoundOutput()
{
    *m_alive = nullptr;
}

std::unique_ptr<AudioSoundOutput> AudioSoundOutput::create(Clock &clock)
{
    return std::make_unique<AudioSoundOutput>(
        [&clock](MessageSound sound) { return SoundEffectClip::open(sound, clock); });
}

QCoro::Task<> AudioSoundOutput::play(MessageSound sound, Admitted admitted)
{
    const std::shared_ptr<SoundClip> clip = co_await clipFor(sound);
    co_await clip->rewind();
    // With an empty `admitted` the clip is loaded and rewound but never started.
    if (admitted && admitted())
        co_await clip->resume();
}

QCoro::Task<std::shared_ptr<SoundClip>> AudioSoundOutput::clipFor(MessageSound sound)
{
    if (const auto found = m_clips.find(sound); found != m_clips.end() && found->second.clip.isValid()) {
        // Copied out of the map, because the entry may be erased while this call waits.
        const SharedTask<std::shared_ptr<SoundClip>> opening = found->second.clip;
        co_return co_await opening;
    }
    // The entry is in place before the opening starts, so an opening that fails at once still
    // finds (and removes) it.
    const quint64 id = ++m_nextEntry;
    m_clips[sound] = Entry{id, {}};
    const SharedTask<std::shared_ptr<SoundClip>> opening(
        openAndForgetOnFailure(m_alive, m_openPlayer, sound, id));
    // Looked up again because the opening may already have failed and erased the entry; the id
    // check keeps this task out of a newer entry.
    if (const auto found = m_clips.find(sound); found != m_clips.end() && found->second.id == id)
        found->second.clip = opening;
    co_return co_await opening;
}

// Static, with the owner cell and the opener passed by value, so it can end after the output is
// destroyed.
QCoro::Task<std::shared_ptr<SoundClip>>
AudioSoundOutput::openAndForgetOnFailure(std::shared_ptr<AudioSoundOutput *> owner,
                                         OpenPlayer openPlayer, MessageSound sound, quint64 entry)
{
    std::exception_ptr failure;
    try {
        co_return co_await openPlayer(sound);
    } catch (...) {
        failure = std::current_exception();
    }
    if (AudioSoundOutput *output = *owner) {
        const auto found = output->m_clips.find(sound);
        if (found != output->m_clips.end() && found->second.id == entry)
            output->m_clips.erase(found);
    }
    std::rethrow_exception(failure);
}

QCoro::Task<> AudioSoundOutput::dispose()
{
    // Moved out first, so that an opening which fails during the awaits below erases nothing from
    // the map being walked.
    std::map<MessageSound, Entry> clips = std::move(m_clips);
    m_clips.clear();
    for (const auto &[sound, entry] : clips) {
        if (!entry.clip.isValid())
            continue;
        try {
            const std::shared_ptr<SoundClip> clip = co_await entry.clip;
            if (clip)
                clip->dispose();
        } catch (...) {
            // A player that never opened has nothing to release.
        }
    }
}

} // namespace quillora
