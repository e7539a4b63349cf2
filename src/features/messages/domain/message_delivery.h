#pragma once
// Where a held message stands: read from the server, or a local copy on its way or failed.

#include "core/util/enum_names.h"

namespace quillora {

enum class MessageDelivery {
    Stored,  // read from the server
    Pending, // a local copy on its way
    Failed,  // a local copy whose send failed
};
QUILLORA_ENUM_NAMES(MessageDelivery,
                    {MessageDelivery::Stored, "stored"},
                    {MessageDelivery::Pending, "pending"},
                    {MessageDelivery::Failed, "failed"});

} // namespace quillora
