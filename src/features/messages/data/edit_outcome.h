#pragma once
// The result of editing a message: success and "nothing to do" carry neither an error nor a
// conflict; a refusal carries the text to show, and `conflict` when someone else changed the
// message first.

#include <QString>

#include <optional>

namespace quillora {

struct EditOutcome {
    std::optional<QString> error;
    bool conflict = false;

    bool operator==(const EditOutcome &) const = default;
};

} // namespace quillora
