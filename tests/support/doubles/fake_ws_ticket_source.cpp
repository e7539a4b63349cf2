/*
 * Issues numbered tickets under a test's control. issue() notes the token before looking at the
 * mode, so refused and held requests count too. In Hold mode it parks a Completer and waits until
 * releasePending or failPending completes the oldest unfinished one.
 */
#include "fake_ws_ticket_source.h"

#include "features/realtime/domain/realtime_exception.h"

namespace quillora {

WsTicket FakeWsTicketSource::makeTicket()
{
    // The first ticket is "ticket-1". Expiry counts from this moment, so a held request gets its
    // full lifetime from its release, not from when it was asked for.
    m_lastTicket = QStringLiteral("ticket-%1").arg(++m_issued);
    return WsTicket{m_lastTicket, m_clock.now() + m_lifetime};
}

QCoro::Task<WsTicket> FakeWsTicketSource::issue(QString token)
{
    m_tokens.append(token);
    switch (m_mode) {
    case Mode::Issue:
        co_return makeTicket();
    case Mode::SessionInvalid:
        throw RealtimeSessionInvalidException();
    case Mode::Fail:
        throw RealtimeException(realtimeConnectFailedText(),
                                QStringLiteral("ticket request failed with HTTP 503"));
    case Mode::Hold:
        break;
    }
    Completer<WsTicket> result;
    auto ticket = result.future(); // the fake keeps the producer: dropped with it, it fails
    m_pending.push_back(std::move(result));
    co_return co_await ticket;
}

int FakeWsTicketSource::pendingCount() const
{
    int count = 0;
    for (const auto &pending : m_pending) {
        if (!pending.isCompleted())
            ++count;
    }
    return count;
}

bool FakeWsTicketSource::releasePending()
{
    while (!m_pending.empty()) {
        Completer<WsTicket> pending = m_pending.front();
        m_pending.pop_front();
        if (!pending.isCompleted()) {
            // The ticket is made only once an unfinished request is found, so discarded entries
            // use up no numbers.
            pending.complete(makeTicket());
            return true;
        }
    }
    return false;
}

bool FakeWsTicketSource::failPending(std::exception_ptr error)
{
    while (!m_pending.empty()) {
        Completer<WsTicket> pending = m_pending.front();
        m_pending.pop_front();
        if (!pending.isCompleted()) {
            pending.completeError(std::move(error));
            return true;
        }
    }
    return false;
}

} // namespace quillora
