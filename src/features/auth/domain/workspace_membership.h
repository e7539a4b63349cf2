#pragma once
// One workspace the person belongs to, with their role and capabilities there.

#include "core/json/json_fwd.h"
#include "features/auth/domain/workspace.h"

#include <QSet>
#include <QString>

namespace quillora {

inline const QString kDefaultWorkspaceRole = QStringLiteral("member");

struct WorkspaceMembership {
    Workspace workspace;
    QString role = kDefaultWorkspaceRole;
    QSet<QString> capabilities;

    // FormatException "membership without a workspace" when "workspace" is not an object.
    static WorkspaceMembership fromJson(const Json &json);

    bool operator==(const WorkspaceMembership &) const = default;
};

// The text elements of a JSON array as a set; other elements are skipped.
QSet<QString> capabilitiesFromJson(const Json &array);

} // namespace quillora
