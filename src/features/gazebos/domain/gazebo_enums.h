#pragma once
// The three enumerations of a gazebo. Texts the server sends that this client does not know
// read as `unknown`, which is written back as "unknown".

#include "core/util/enum_names.h"

namespace quillora {

enum class GazeboAccessType {
    publicAccess,
    privateAccess,
    link,
    unknown,
};
QUILLORA_ENUM_NAMES(GazeboAccessType,
                    {GazeboAccessType::publicAccess, "public"},
                    {GazeboAccessType::privateAccess, "private"},
                    {GazeboAccessType::link, "link"},
                    {GazeboAccessType::unknown, "unknown"});

enum class GazeboKind {
    persistent,
    instant,
    unknown,
};
QUILLORA_ENUM_NAMES(GazeboKind,
                    {GazeboKind::persistent, "persistent"},
                    {GazeboKind::instant, "instant"},
                    {GazeboKind::unknown, "unknown"});

enum class GazeboStatus {
    active,
    disabled,
    unknown,
};
QUILLORA_ENUM_NAMES(GazeboStatus,
                    {GazeboStatus::active, "active"},
                    {GazeboStatus::disabled, "disabled"},
                    {GazeboStatus::unknown, "unknown"});

} // namespace quillora
