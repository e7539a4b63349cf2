#pragma once
// A service made by its factory on the first `get()` and kept for the owner's lifetime. Owners
// that dispose their services reach only what was made (`ifCreated`), so tearing down never
// builds a service just to dispose it.

#include "core/util/errors.h"

#include <functional>
#include <memory>
#include <utility>

namespace quillora {

template<typename T>
class Lazy {
public:
    using Factory = std::function<std::unique_ptr<T>()>;

    explicit Lazy(Factory factory) : m_factory(std::move(factory)) {}
    Lazy(const Lazy &) = delete;
    Lazy &operator=(const Lazy &) = delete;

    // Makes the value on the first call. A factory that throws leaves it unmade, so a later
    // call tries again; a factory that asks for its own value is a programming error.
    T &get()
    {
        if (!m_value) {
            if (m_creating)
                throw StateError("Lazy value requested while it is being created");
            m_creating = true;
            try {
                m_value = m_factory();
            } catch (...) {
                m_creating = false;
                throw;
            }
            m_creating = false;
            if (!m_value)
                throw StateError("Lazy factory returned no value");
        }
        return *m_value;
    }
    T &operator*() { return get(); }
    T *operator->() { return &get(); }

    bool isCreated() const { return m_value != nullptr; }
    // The value when it was made, null otherwise.
    T *peek() const { return m_value.get(); }

    // Calls `action(T&)` only when the value was made.
    template<typename F>
    void ifCreated(F &&action) const
    {
        if (m_value)
            std::forward<F>(action)(*m_value);
    }

private:
    Factory m_factory;
    std::unique_ptr<T> m_value;
    bool m_creating = false;
};

} // namespace quillora
