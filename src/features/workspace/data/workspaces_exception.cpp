#include "features/workspace/data/workspaces_exception.h"

namespace quillora {

WorkspacesException::WorkspacesException(const char *typeName, QString message,
                                         std::optional<QString> code,
                                         std::optional<QString> detail)
    : std::runtime_error(QStringLiteral("%1(%2): %3")
                             .arg(QLatin1String(typeName), code.value_or(QStringLiteral("null")),
                                  message)
                             .toStdString()),
      m_message(std::move(message)), m_code(std::move(code)), m_detail(std::move(detail))
{
}

WorkspaceCreateException::WorkspaceCreateException(QString message, std::optional<QString> code,
                                                   std::optional<QString> detail)
    : WorkspacesException("WorkspaceCreateException", std::move(message), std::move(code),
                          std::move(detail))
{
}

WorkspaceLifecycleException::WorkspaceLifecycleException(QString message,
                                                         std::optional<QString> code,
                                                         std::optional<QString> detail)
    : WorkspacesException("WorkspaceLifecycleException", std::move(message), std::move(code),
                          std::move(detail))
{
}

} // namespace quillora
