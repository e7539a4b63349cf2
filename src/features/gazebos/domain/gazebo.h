#pragma once
// A gazebo: one voice and video room of the workspace, as every part of the client sees it.
//
// Reading is strict: an object either passes every rule or is refused with a FormatException
// whose text names the broken rule ("gazebo fields", "gazebo.title", "gazebo UUID", ...).

#include "core/json/json_fwd.h"
#include "core/time/instant.h"
#include "features/gazebos/domain/active_recording_session.h"
#include "features/gazebos/domain/gazebo_enums.h"

#include <QString>

#include <functional>
#include <optional>

namespace quillora {

struct Gazebo {
    QString id;
    std::optional<QString> chatId; // the group chat that manages the gazebo
    QString title;
    std::optional<QString> description;
    qint64 position = 0; // the sort key
    qint64 maxParticipants = 2;
    bool videoEnabled = false;
    bool screenSharingEnabled = false;
    bool recordingEnabled = false;
    QString recordingStateRevision = QStringLiteral("0"); // a decimal integer of any length
    std::optional<ActiveRecordingSession> activeRecordingSession;
    GazeboAccessType accessType = GazeboAccessType::unknown;
    GazeboKind kind = GazeboKind::unknown;
    GazeboStatus status = GazeboStatus::unknown;
    std::optional<Instant> expiresAt;
    Instant createdAt;
    Instant updatedAt;

    // Lines such as "event=model_unknown field=kind" for values the client does not know.
    using Diagnostics = std::function<void(const QString &line)>;

    // Throws FormatException with the text of the first rule that fails. `diagnostics` is told
    // about unknown members and values; a failure it throws is ignored.
    static Gazebo fromJson(const Json &json, const Diagnostics &diagnostics = {});

    // Members in their fixed order; "screenSharingEnabled" only when true. The cache writes
    // without the active recording session.
    Json toJson(bool includeActiveRecordingSession = true) const;

    Gazebo withRecordingState(std::optional<ActiveRecordingSession> session,
                              const QString &revision) const;

    // The order of every gazebo list: position, then the lower-cased title, then the id.
    // Negative, zero or positive.
    static int compare(const Gazebo &a, const Gazebo &b);

    bool operator==(const Gazebo &) const = default;
};

} // namespace quillora
