#pragma once
// The bearer session and its renewal rules. The token is a secret: it goes out only as
// "Bearer <token>" and is never part of the text form, a log line or a test failure message.

#include "core/json/json_fwd.h"
#include "core/time/instant.h"

#include <QString>

#include <chrono>
#include <optional>
#include <ostream>

namespace quillora {

// Within this much of its expiry a session needs renewal; the renewal timer fires this early.
inline constexpr Duration kSessionRenewalLead = std::chrono::seconds(300);
// A session older than a quarter of its lifetime, and at least this old, is renewed at once.
inline constexpr Duration kSessionRenewalMinimumAge = std::chrono::seconds(1800);
inline constexpr double kSessionRenewalLifetimeFraction = 0.25;

struct Session {
    QString token;
    Instant expiresAt;
    std::optional<Instant> issuedAt;

    // Reads "sessionToken" and "expiresAt" of a server reply; the issue time is `readAt`, the
    // local time of reading. FormatException "session response without sessionToken/expiresAt".
    static Session fromJson(const Json &json, Instant readAt);

    Duration remaining(Instant now) const { return expiresAt - now; }
    bool isExpired(Instant now) const { return remaining(now) <= Duration::zero(); }
    bool needsRenewal(Instant now) const { return remaining(now) <= kSessionRenewalLead; }
    std::optional<Duration> age(Instant now) const;
    std::optional<Duration> lifetime() const;
    bool shouldRenewNow(Instant now) const;

    // "Session(expiresAt: <ISO-8601>)"; never the token.
    QString toString() const;

    bool operator==(const Session &) const = default;
};

// Test frameworks print values through this; it keeps the token out of failure messages.
void PrintTo(const Session &session, std::ostream *out);

} // namespace quillora
