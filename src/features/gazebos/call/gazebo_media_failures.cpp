/*
 * Gives the media failures their what() text: fixed names for two of them, the caller's message as
 * UTF-8 for the third.
 */
#include "features/gazebos/call/gazebo_media_failures.h"

namespace quillora {

GazeboExpiredTicketAdmission::GazeboExpiredTicketAdmission()
    : std::runtime_error("GazeboExpiredTicketAdmission")
{
}

GazeboMicrophoneUnavailable::GazeboMicrophoneUnavailable()
    : std::runtime_error("GazeboMicrophoneUnavailable")
{
}

GazeboMediaStateException::GazeboMediaStateException(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

} // namespace quillora
