#pragma once
// A gazebo that left the user's list: a running call in it must end.

#include "core/util/enum_names.h"

#include <QMetaType>
#include <QString>

namespace quillora {

enum class GazeboForcedExitReason { accessRevoked };
QUILLORA_ENUM_NAMES(GazeboForcedExitReason, {GazeboForcedExitReason::accessRevoked, "accessRevoked"});

struct GazeboForcedExit {
    QString gazeboId;
    GazeboForcedExitReason reason = GazeboForcedExitReason::accessRevoked;

    bool operator==(const GazeboForcedExit &) const = default;
};

} // namespace quillora

Q_DECLARE_METATYPE(quillora::GazeboForcedExit)
