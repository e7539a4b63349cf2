#pragma once
// The failure switch of the in-memory platform fakes: fail the next call, or every call until
// told to stop, with a given reason.

#include <QString>

#include <optional>

namespace quillora {

class FailureSwitch {
public:
    void failNext(QString reason = QStringLiteral("simulated failure"))
    {
        m_next = std::move(reason);
    }
    void failAlways(QString reason = QStringLiteral("simulated failure"))
    {
        m_always = std::move(reason);
    }
    void stopFailing()
    {
        m_next.reset();
        m_always.reset();
    }

    // The reason the current call must fail with, if it must; consumes a one-shot failure.
    std::optional<QString> take()
    {
        if (m_next) {
            auto reason = std::move(m_next);
            m_next.reset();
            return reason;
        }
        return m_always;
    }

private:
    std::optional<QString> m_next;
    std::optional<QString> m_always;
};

} // namespace quillora
