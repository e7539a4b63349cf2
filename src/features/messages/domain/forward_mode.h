#pragma once
// How a forwarded message names its first author.

#include "core/util/enum_names.h"

namespace quillora {

enum class ForwardMode {
    Attributed, // shown with the original author
    Anonymous,  // shown without an author
    Copy,       // sent as the forwarder's own message
};
QUILLORA_ENUM_NAMES(ForwardMode,
                    {ForwardMode::Attributed, "attributed"},
                    {ForwardMode::Anonymous, "anonymous"},
                    {ForwardMode::Copy, "copy"});

} // namespace quillora
