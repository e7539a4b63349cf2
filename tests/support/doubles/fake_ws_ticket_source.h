#pragma once
// Scripted socket tickets for tests: issued at once with an expiry on the test's clock, held
// until released, or refused.

#include "core/async/completer.h"
#include "core/time/clock.h"
#include "features/realtime/data/ws_ticket_source.h"

#include <QStringList>

#include <deque>

namespace quillora {

class FakeWsTicketSource final : public WsTicketSource {
public:
    enum class Mode {
        Issue,          // a fresh ticket at once
        Hold,           // waits for releasePending / failPending
        SessionInvalid, // RealtimeSessionInvalidException
        Fail,           // RealtimeException ("ticket request failed with HTTP 503")
    };

    explicit FakeWsTicketSource(Clock &clock) : m_clock(clock) {}

    QCoro::Task<WsTicket> issue(QString token) override;

    void setMode(Mode mode) { m_mode = mode; }
    // Lifetime of the tickets issued from now on.
    void setLifetime(Duration lifetime) { m_lifetime = lifetime; }

    // The tokens asked with, in order.
    const QStringList &tokens() const { return m_tokens; }
    int issueCount() const { return static_cast<int>(m_tokens.size()); }
    QString lastTicket() const { return m_lastTicket; }

    int pendingCount() const;
    // Answers the oldest held request with a fresh ticket; false when none.
    bool releasePending();
    // Fails the oldest held request with `error`; false when none.
    bool failPending(std::exception_ptr error);

private:
    WsTicket makeTicket();

    Clock &m_clock;
    Mode m_mode = Mode::Issue;
    Duration m_lifetime = std::chrono::seconds(30);
    QStringList m_tokens;
    QString m_lastTicket;
    int m_issued = 0;
    std::deque<Completer<WsTicket>> m_pending;
};

} // namespace quillora
