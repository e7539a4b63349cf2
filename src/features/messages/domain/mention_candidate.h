#pragma once
// One person offered in the mention panel while typing "@".

#include <QString>

#include <optional>

namespace quillora {

struct MentionCandidate {
    QString id;
    QString title;
    std::optional<QString> avatarUrl;

    // Up to two upper-case letters from the title's pieces (split at white space, "@", ".",
    // "_", "-"): two characters of a single piece, the first of each of the first two pieces,
    // "@" when there is none. Characters are user-perceived characters.
    QString initials() const;

    bool operator==(const MentionCandidate &) const = default;
};

} // namespace quillora
