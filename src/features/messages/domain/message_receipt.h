#pragma once
// The receipt state of an own message, as the timeline works it out from the peer's markers.

#include "core/util/enum_names.h"

namespace quillora {

enum class MessageReceipt {
    None,
    Sent,
    Delivered,
    Read,
};
QUILLORA_ENUM_NAMES(MessageReceipt,
                    {MessageReceipt::None, "none"},
                    {MessageReceipt::Sent, "sent"},
                    {MessageReceipt::Delivered, "delivered"},
                    {MessageReceipt::Read, "read"});

} // namespace quillora
