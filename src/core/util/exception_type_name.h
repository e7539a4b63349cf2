#pragma once
// The type name of a failure as diagnostics name it: the most derived type of the exception,
// without its namespace ("CacheSealedException", "SqliteException", "runtime_error"). Anything
// that is not a std::exception, and no failure at all, reads "Object".

#include <QString>

#include <exception>

namespace quillora {

QString exceptionTypeName(const std::exception_ptr &failure);
QString exceptionTypeName(const std::exception &failure);

} // namespace quillora
