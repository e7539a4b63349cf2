#pragma once
// Preferences whose every call waits at a gate before it reaches the real ones, so a test can
// destroy the object that reads or writes them in the middle of any call.

#include "core/platform/preferences.h"
#include "wait_gate.h"

namespace quillora::test {

class GatedPreferences final : public Preferences {
public:
    GatedPreferences(Preferences &inner, WaitGate &gate) : m_inner(inner), m_gate(gate) {}
    QCoro::Task<std::optional<PreferenceValue>> value(QString key) override
    {
        co_await m_gate.pass();
        co_return co_await m_inner.value(std::move(key));
    }
    QCoro::Task<> setValue(QString key, PreferenceValue value) override
    {
        co_await m_gate.pass();
        co_await m_inner.setValue(std::move(key), std::move(value));
    }
    QCoro::Task<> remove(QString key) override
    {
        co_await m_gate.pass();
        co_await m_inner.remove(std::move(key));
    }
    QCoro::Task<QStringList> keys() override
    {
        co_await m_gate.pass();
        co_return co_await m_inner.keys();
    }

private:
    Preferences &m_inner;
    WaitGate &m_gate;
};

} // namespace quillora::test
