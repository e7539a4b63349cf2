#pragma once
// One loaded sound that can be played again and again.

#include <QCoroTask>

namespace quillora {

class SoundClip {
public:
    virtual ~SoundClip() = default;
    // Moves to the start (and stops a play under way).
    virtual QCoro::Task<> rewind() = 0;
    // Plays from the current position.
    virtual QCoro::Task<> resume() = 0;
    // Releases the player; the clip is not used afterwards.
    virtual void dispose() = 0;
};

} // namespace quillora
