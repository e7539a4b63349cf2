#pragma once
// The identity of one call at the platform's foreground call service: a session nonce of 16
// bytes from the system's secure random source as 32 lower-case hexadecimal digits, and a
// process-wide call generation, the larger of the current time in microseconds and the previous
// generation plus one, so generations strictly increase even when the clock repeats or goes
// back.

#include "core/time/instant.h"

#include <QString>

namespace quillora {

QString newGazeboSessionNonce();
qint64 nextGazeboCallGeneration(Instant now);

} // namespace quillora
