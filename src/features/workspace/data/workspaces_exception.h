#pragma once
// Failures of the workspace lifecycle commands: creating a workspace, and moving one into
// deletion or back. Each carries a Russian text for the person, the server's (or a local)
// error code and a technical detail that never quotes a reply body.

#include "core/util/coded_exception.h"

#include <QString>

#include <optional>

namespace quillora {

// A creation that failed: "WorkspaceCreateException(<code>): <message>".
class WorkspaceCreateException : public CodedException {
public:
    WorkspaceCreateException(QString message, std::optional<QString> code = std::nullopt,
                             std::optional<QString> detail = std::nullopt);
};

// A deletion or restoration that failed: "WorkspaceLifecycleException(<code>): <message>".
class WorkspaceLifecycleException : public CodedException {
public:
    WorkspaceLifecycleException(QString message, std::optional<QString> code = std::nullopt,
                                std::optional<QString> detail = std::nullopt);
};

} // namespace quillora
