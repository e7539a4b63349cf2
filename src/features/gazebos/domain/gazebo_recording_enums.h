/*
 * Gives each recording state enumeration a table of its wire names, and one template that reads
 * them leniently from a JSON member. recordingEnumOf looks the text up with fromName and falls
 * back instead of throwing, so a state added on the server does not make a record unreadable. The
 * template needs an enumeration that has both a name table and an enumerator called unknown.
 */
#pragma once
// The states of a recording's files as the server reports them. Texts this client does not
// know (a missing value included) read as `unknown`.

#include "core/json/json.h"
#include "core/util/enum_names.h"

namespace quillora {

// A new state needs an enumerator here and a row in the table below. Without the row, its text
// would still read as unknown.
enum class GazeboRecordingAvailability { pending, ready, partial, failed, expired, inaccessible, unknown };
QUILLORA_ENUM_NAMES(GazeboRecordingAvailability,
                    {GazeboRecordingAvailability::pending, "pending"},
                    {GazeboRecordingAvailability::ready, "ready"},
                    {GazeboRecordingAvailability::partial, "partial"},
                    {GazeboRecordingAvailability::failed, "failed"},
                    {GazeboRecordingAvailability::expired, "expired"},
                    {GazeboRecordingAvailability::inaccessible, "inaccessible"},
                    {GazeboRecordingAvailability::unknown, "unknown"});

// "empty" is a state of its own and must not be confused with unknown, which also stands for a
// missing status.
enum class RecordingTranscriptStatus { pending, ready, partial, empty, failed, unknown };
QUILLORA_ENUM_NAMES(RecordingTranscriptStatus,
                    {RecordingTranscriptStatus::pending, "pending"},
                    {RecordingTranscriptStatus::ready, "ready"},
                    {RecordingTranscriptStatus::partial, "partial"},
                    {RecordingTranscriptStatus::empty, "empty"},
                    {RecordingTranscriptStatus::failed, "failed"},
                    {RecordingTranscriptStatus::unknown, "unknown"});

// The set differs from the transcript's: it adds processing and expired but has no partial, so the
// text "partial" read as a replay status gives unknown.
enum class RecordingReplayStatus { pending, processing, ready, empty, failed, expired, unknown };
QUILLORA_ENUM_NAMES(RecordingReplayStatus,
                    {RecordingReplayStatus::pending, "pending"},
                    {RecordingReplayStatus::processing, "processing"},
                    {RecordingReplayStatus::ready, "ready"},
                    {RecordingReplayStatus::empty, "empty"},
                    {RecordingReplayStatus::failed, "failed"},
                    {RecordingReplayStatus::expired, "expired"},
                    {RecordingReplayStatus::unknown, "unknown"});

// The enumeration value of a JSON member: its text when known, `unknown` for anything else.
template<typename E>
E recordingEnumOf(const Json *value)
{
    // An absent member arrives as a null pointer, so that test must come before the type check.
    // JSON null and numbers end here too.
    if (!value || !value->is_string())
        return E::unknown;
    // For a replay status, "ready" gives ready, while "archived" has no row and takes the
    // fallback.
    return fromName<E>(toQString(value->get_ref<const std::string &>())).value_or(E::unknown);
}

} // namespace quillora
