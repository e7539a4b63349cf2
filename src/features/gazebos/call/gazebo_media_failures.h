#pragma once
// Failures that cross the media room interface.
//
// `GazeboExpiredTicketAdmission`: the join ticket can no longer be used (the media server
// refused it as expired, or it expires too soon to try). The caller fetches a fresh ticket once.
// `GazeboMicrophoneUnavailable`: switching the microphone on found no usable input device; the
// call shows an unavailable microphone rather than an error.
// `GazeboMediaStateException`: an operation refused in the room's or the device layer's current
// state ("LiveKit room is retired", "Audio device is no longer available", ...). These arise from
// races with the platform and the person, not from programming faults, so they are ordinary
// runtime failures that the call shows as its own failure texts.

#include <QString>

#include <stdexcept>

namespace quillora {

class GazeboExpiredTicketAdmission : public std::runtime_error {
public:
    GazeboExpiredTicketAdmission();
};

class GazeboMicrophoneUnavailable : public std::runtime_error {
public:
    GazeboMicrophoneUnavailable();
};

class GazeboMediaStateException : public std::runtime_error {
public:
    explicit GazeboMediaStateException(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace quillora
