#pragma once
// One page of a group's members, as the mention panel's roster loader gives it.

#include <QList>
#include <QString>

#include <optional>

namespace quillora {

struct MentionRosterMember {
    QString userId;
    QString displayName; // may be empty: such members are not offered
    std::optional<QString> avatarUrl;
};

struct MentionRosterPage {
    QList<MentionRosterMember> members;
    std::optional<QString> nextCursor; // none on the last page
};

} // namespace quillora
