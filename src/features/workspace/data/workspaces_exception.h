#pragma once
// Failures of the workspace lifecycle commands: creating a workspace, and moving one into
// deletion or back. Each carries a Russian text for the person, the server's (or a local)
// error code and a technical detail that never quotes a reply body.

#include <QString>

#include <optional>
#include <stdexcept>

namespace quillora {

class WorkspacesException : public std::runtime_error {
public:
    const QString &message() const { return m_message; }
    const std::optional<QString> &code() const { return m_code; }
    const std::optional<QString> &detail() const { return m_detail; }
    // "<Type>(<code>): <message>" ("null" without a code); also what().
    QString toString() const { return QString::fromUtf8(what()); }

protected:
    WorkspacesException(const char *typeName, QString message, std::optional<QString> code,
                        std::optional<QString> detail);

private:
    QString m_message;
    std::optional<QString> m_code;
    std::optional<QString> m_detail;
};

// A creation that failed.
class WorkspaceCreateException : public WorkspacesException {
public:
    WorkspaceCreateException(QString message, std::optional<QString> code = std::nullopt,
                             std::optional<QString> detail = std::nullopt);
};

// A deletion or restoration that failed.
class WorkspaceLifecycleException : public WorkspacesException {
public:
    WorkspaceLifecycleException(QString message, std::optional<QString> code = std::nullopt,
                                std::optional<QString> detail = std::nullopt);
};

} // namespace quillora
