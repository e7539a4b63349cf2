#pragma once
// One instance of a QML singleton per engine: made on first use, kept on the engine as a
// dynamic property, owned by it. The composition root (or a test) configures the instance
// before any QML reads it; the singleton's `create()` returns the same one.

#include <QJSEngine>
#include <QQmlEngine>

namespace quillora {

template<typename T>
T *engineInstance(QQmlEngine &engine, const char *key)
{
    if (auto *existing = engine.property(key).value<T *>())
        return existing;
    auto *instance = new T(&engine);
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    engine.setProperty(key, QVariant::fromValue(instance));
    return instance;
}

} // namespace quillora
