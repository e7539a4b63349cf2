#pragma once
// What plays the message sounds. The product's is AudioSoundOutput; tests give their own, so
// nothing needs an audio device.

#include "features/notifications/data/message_sound.h"

#include <QCoroTask>

#include <functional>
#include <stdexcept>

namespace quillora {

// A clip that could not be loaded or played.
class SoundOutputException : public std::runtime_error {
public:
    explicit SoundOutputException(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

class SoundOutput {
public:
    // Asked at the last moment, once the clip is ready: may the sound still be heard?
    using Admitted = std::function<bool()>;

    virtual ~SoundOutput() = default;
    // Loads the sound's clip when needed, rewinds it and, when `admitted()` still says yes,
    // starts it. A failure to load, rewind or start reaches the caller.
    virtual QCoro::Task<> play(MessageSound sound, Admitted admitted) = 0;
    // Releases every player; failures are ignored.
    virtual QCoro::Task<> dispose() = 0;
};

} // namespace quillora
