#pragma once
// One page of the account feed's catch-up.

#include "core/json/json_fwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillora {

struct ChatSyncPage {
    std::vector<Json> events; // event envelopes, as realtime events carry them
    std::optional<QString> nextCursor;
    bool hasMore = false;
    bool resetRequired = false;
    std::optional<qint64> sequence;

    // The object elements of "events" (none when it is not a list); the flags default to
    // false. TypeError for a present value of the wrong type.
    static ChatSyncPage fromJson(const Json &json);

    bool operator==(const ChatSyncPage &) const = default;
};

} // namespace quillora
