#pragma once
// Where a forwarded message came from.

#include "core/json/json_fwd.h"
#include "features/messages/domain/forward_mode.h"

#include <QString>

#include <optional>

namespace quillora {

struct MessageForward {
    ForwardMode mode = ForwardMode::Attributed;
    std::optional<QString> originalSenderName;

    // None unless an object with a non-empty string "sourceMessageId" and a "mode" that is
    // exactly a ForwardMode name. "originalSender"'s "id" and "displayName" must be strings or
    // null (TypeError otherwise).
    static std::optional<MessageForward> tryFrom(const Json &value);

    bool operator==(const MessageForward &) const = default;
};

} // namespace quillora
