#pragma once
// One participant's presence in one gazebo, outside any call.

#include "core/time/instant.h"

#include <QMetaType>
#include <QSet>
#include <QString>

#include <optional>

namespace quillora {

struct GazeboActivityHint {
    QString userId;
    std::optional<QString> displayName; // at most 200 characters
    Instant joinedAt;
    // Muted published sources: "microphone", "camera", "screen_share", "screen_share_audio".
    QSet<QString> mutedSources;

    bool operator==(const GazeboActivityHint &) const = default;
};

} // namespace quillora

Q_DECLARE_METATYPE(quillora::GazeboActivityHint)
