#pragma once
// The account of the stored session as far as the client knows it before the server confirms:
// its last active workspace and its user. Not secret.

#include <QString>

namespace quillora {

struct StoredAccount {
    QString workspaceId; // non-empty
    QString userId;      // non-empty

    bool operator==(const StoredAccount &) const = default;
};

} // namespace quillora
