#pragma once
// Client ids of sends without the durable outbox and command ids of edits, pins and other
// commands: random version-4 UUIDs.

#include <QString>

namespace quillora {

// A fresh random version-4 UUID from a cryptographically secure generator, as lower-case
// 8-4-4-4-12 text.
QString randomClientId();

} // namespace quillora
