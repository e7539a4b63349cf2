#pragma once
// The message sounds a chat's timeline asks for. The notification sounds service implements it
// (it decides whether and when a sound plays); a timeline without one stays silent.

#include <QString>

namespace quillora {

class MessageSoundPlayer {
public:
    virtual ~MessageSoundPlayer() = default;

    // A message from somebody else arrived live.
    virtual void received(const QString &messageId) = 0;
    // An own message reached the server.
    virtual void sent(const QString &messageId) = 0;
};

} // namespace quillora
