#pragma once
// The appearance a person chooses: follow the system, always light, or always dark.

#include "core/util/enum_names.h"

namespace quillora {

enum class ThemeMode { System, Light, Dark };
QUILLORA_ENUM_NAMES(ThemeMode, {ThemeMode::System, "system"}, {ThemeMode::Light, "light"},
                    {ThemeMode::Dark, "dark"});

} // namespace quillora
