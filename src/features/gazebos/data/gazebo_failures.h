#pragma once
// How the gazebo store speaks of a failure: the text a person sees, and the kind, code and
// type name of its diagnostic lines.

#include <QString>

#include <exception>
#include <optional>

namespace quillora::gazebo_failures {

inline const QString kCommandConflictText =
    QStringLiteral("Команда уже использована с другими данными. Измените данные и повторите.");

// "Не удалось выполнить запрос" for anything but a GazebosApiException; the conflict text for
// the code "gazebo_command_conflict"; otherwise the exception's message, followed by
// ". Повторите через <n> с." when the server asked to wait.
QString userText(const std::exception_ptr &failure);

// "timeout", "network" or "unexpected": the kind of the transport failure behind it.
QString kind(const std::exception_ptr &failure);

// The server code as the diagnostics name it: the known codes as they are, any other code as
// "other", none without a code (or for a failure that is no GazebosApiException).
std::optional<QString> reportedCode(const std::exception_ptr &failure);

// The failure's own type name without its namespace ("GazebosApiException",
// "SqliteException", ...).
QString typeName(const std::exception_ptr &failure);

bool isSessionInvalid(const std::exception_ptr &failure);

// The server's code of a GazebosApiException; none for anything else.
std::optional<QString> codeOf(const std::exception_ptr &failure);

} // namespace quillora::gazebo_failures
