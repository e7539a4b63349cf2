/*
 * Reads the dynamic type of an exception, demangles it through the C++ ABI and keeps what follows
 * the last "::", so quillora::StateError reads "StateError".
 */
#include "core/util/exception_type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace quillora {

namespace {

QString nameOf(const std::type_info &type)
{
    int status = 0;
    // The demangler allocates with malloc, hence std::free as the deleter. If it fails, the
    // mangled name is used.
    std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled.get() : type.name());
    if (const qsizetype colon = name.lastIndexOf(QLatin1String("::")); colon >= 0)
        name = name.mid(colon + 2);
    return name;
}

} // namespace

QString exceptionTypeName(const std::exception &failure)
{
    return nameOf(typeid(failure));
}

QString exceptionTypeName(const std::exception_ptr &failure)
{
    try {
        // An exception_ptr shows its type only when rethrown; a null one must not be.
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return exceptionTypeName(error);
    } catch (...) {
    }
    return QStringLiteral("Object");
}

} // namespace quillora
