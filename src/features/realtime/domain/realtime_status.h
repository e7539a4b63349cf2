/*
 * Defines the states a realtime connection reports and pairs each with a text name.
 */
#pragma once
// Where the realtime connection stands.

#include "core/util/enum_names.h"

namespace quillora {

enum class RealtimeStatus { Disconnected, FetchingTicket, Connecting, Ready, Reconnecting, FailedAuth };

// A new enumerator needs its own pair here, since the table is written out by hand.
QUILLORA_ENUM_NAMES(RealtimeStatus,
                    {RealtimeStatus::Disconnected, "disconnected"},
                    {RealtimeStatus::FetchingTicket, "fetchingTicket"},
                    {RealtimeStatus::Connecting, "connecting"},
                    {RealtimeStatus::Ready, "ready"},
                    {RealtimeStatus::Reconnecting, "reconnecting"},
                    {RealtimeStatus::FailedAuth, "failedAuth"});

} // namespace quillora
