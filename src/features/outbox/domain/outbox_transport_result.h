#pragma once
// The outcome of one attempt at an outbox operation, as every executor (the message transport,
// the attachment executor) reports it to the scheduler. Exactly one of three kinds:
//
//   OutboxSucceeded       the work is done; the scheduler records the end state
//   OutboxManagedSuccess  the executor recorded every state change itself (or the work was
//                         withdrawn while it ran); the scheduler records nothing
//   OutboxFailed          the attempt failed: a lower-case machine code ("session_invalid",
//                         "attachment_not_found", a server code, ...), a description, whether
//                         another attempt may succeed, and the shortest wait the server asked for

#include "core/time/instant.h"

#include <QString>

#include <optional>
#include <variant>

namespace quillora {

struct OutboxSucceeded {
    bool operator==(const OutboxSucceeded &) const = default;
};

struct OutboxManagedSuccess {
    bool operator==(const OutboxManagedSuccess &) const = default;
};

struct OutboxFailed {
    QString code;
    QString message;
    bool retryable = false;
    std::optional<Duration> retryAfter;

    bool operator==(const OutboxFailed &) const = default;

    // The failures the scheduler and the router make themselves.
    // ("account_fenced", "Account generation changed", retryable, retry after zero)
    static OutboxFailed accountFenced()
    {
        return {QStringLiteral("account_fenced"), QStringLiteral("Account generation changed"),
                true, Duration::zero()};
    }
    // ("transport_error", "The operation could not reach the server", retryable)
    static OutboxFailed transportError()
    {
        return {QStringLiteral("transport_error"),
                QStringLiteral("The operation could not reach the server"), true, std::nullopt};
    }
    // ("attachment_executor_unavailable", "Attachment delivery is not available yet", retryable)
    static OutboxFailed attachmentExecutorUnavailable()
    {
        return {QStringLiteral("attachment_executor_unavailable"),
                QStringLiteral("Attachment delivery is not available yet"), true, std::nullopt};
    }
};

using OutboxTransportResult = std::variant<OutboxSucceeded, OutboxManagedSuccess, OutboxFailed>;

} // namespace quillora
