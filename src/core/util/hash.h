#pragma once
// The hash of the ordered containers: Qt's qHash where a type has one (QString, QByteArray,
// QUrl, ...), std::hash otherwise.

#include <QHashFunctions>

#include <cstddef>
#include <functional>

namespace quillora {

struct ContainerHash {
    template<typename T>
    std::size_t operator()(const T &value) const
    {
        if constexpr (requires { qHash(value); })
            return static_cast<std::size_t>(qHash(value));
        else
            return std::hash<T>{}(value);
    }
};

} // namespace quillora
