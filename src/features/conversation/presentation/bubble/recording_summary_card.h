#pragma once
// The notice that a call's summary is ready, drawn as a button that opens the recording.

#include <QString>

#include <optional>
#include <utility>

namespace quillora {

struct Message;

namespace RecordingSummaryCard {
// (gazeboId, sessionId) of a "recording_summary_ready" notice of summary version 1 whose two
// ids are UUIDs (any letter case); none otherwise.
std::optional<std::pair<QString, QString>> target(const Message &message);
// A system notice of the "recording_summary_ready" event, whatever its ids and version: a
// group draws it as the card (disabled when `target` finds nothing).
bool isSummaryNotice(const Message &message);
} // namespace RecordingSummaryCard

} // namespace quillora
