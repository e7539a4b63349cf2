/*
 * Both constructors hand CodedException their own class name as a literal, together with the moved
 * texts, and add no state. They stay separate types so that a handler such as the lifecycle
 * controller's can catch one without the other.
 */
#include "features/workspace/data/workspaces_exception.h"

namespace quillora {

WorkspaceCreateException::WorkspaceCreateException(QString message, std::optional<QString> code,
                                                   std::optional<QString> detail)
    : CodedException("WorkspaceCreateException", std::move(message), std::move(code),
                     std::move(detail))
{
}

WorkspaceLifecycleException::WorkspaceLifecycleException(QString message,
                                                         std::optional<QString> code,
                                                         std::optional<QString> detail)
    : CodedException("WorkspaceLifecycleException", std::move(message), std::move(code),
                     std::move(detail))
{
}

} // namespace quillora
