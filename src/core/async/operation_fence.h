#pragma once
// A generation counter: take a value before an await, compare after it, drop late results.

#include <QtGlobal>

namespace quillora {

class OperationFence {
public:
    // Starts a new generation and returns it; every earlier one is now stale.
    quint64 begin() { return ++m_generation; }
    quint64 current() const { return m_generation; }
    bool isCurrent(quint64 generation) const { return generation == m_generation; }

private:
    quint64 m_generation = 0;
};

} // namespace quillora
