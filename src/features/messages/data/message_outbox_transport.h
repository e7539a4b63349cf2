#pragma once
// Executes outbox operations of kind message: decodes the payload, makes the create or forward
// request through the messages REST client with the client-chosen id (the operation's resource
// id; a row carried over from the legacy outbox sends its legacy identity as "clientId"),
// announces the server's message on `commits`, and turns every failure into the outbox's
// result codes:
//   no session token                       ("session_invalid", "Session is unavailable", retryable)
//   HTTP 401                               ("session_invalid", "Session renewal is required", retryable)
//   any other failure of the client        the server's code, else "http_<status>", else
//                                          "http_transport"; its Russian text; retryable when the
//                                          client says so or the status is 408, 429 or 500+
//   a payload that does not read           ("invalid_local_payload", final)
//   an operation of another kind           ("unsupported_operation", final)
// Anything else (a wrongly typed payload member, a missing chat or resource id) is passed on;
// the scheduler records it as "transport_error".
//
// It keeps no state of its own beyond the commit stream, so several operations may run at once.

#include "features/messages/data/message_outbox_commit.h"
#include "features/outbox/domain/outbox_transport.h"

#include <QObject>

#include <functional>
#include <optional>

namespace quillora {

class MessagesApi;

class MessageOutboxTransport : public QObject, public OutboxTransport {
    Q_OBJECT
public:
    using TokenProvider = std::function<std::optional<QString>()>;

    // The client outlives the transport and every execution it started.
    MessageOutboxTransport(MessagesApi &messages, TokenProvider sessionToken,
                           QObject *parent = nullptr);

    QCoro::Task<OutboxTransportResult> execute(DurableOutboxOperation operation) override;

    // Ends the commit stream: nothing is announced any more.
    void close() { m_closed = true; }
    bool isClosed() const { return m_closed; }

signals:
    // Synchronous, to every listener, inside `execute` and before its result is returned.
    void commits(const quillora::MessageOutboxCommit &commit);

private:
    MessagesApi &m_messages;
    TokenProvider m_sessionToken;
    bool m_closed = false;
};

} // namespace quillora
