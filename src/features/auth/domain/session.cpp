/*
 * Builds a session from a reply and decides when it is due for renewal. The issue time is
 * optional, and without it age() and lifetime() are empty.
 */
#include "features/auth/domain/session.h"

#include "core/json/json.h"

#include <cmath>

namespace quillora {

namespace {
const QString kSessionMissing = QStringLiteral("session response without sessionToken/expiresAt");
}

Session Session::fromJson(const Json &json, Instant readAt)
{
    const auto token = optionalString(json, "sessionToken");
    const auto expiresText = optionalString(json, "expiresAt");
    if (!token || token->isEmpty() || !expiresText)
        throw FormatException(kSessionMissing);
    const auto expiresAt = parseIso8601(*expiresText);
    if (!expiresAt)
        throw FormatException(kSessionMissing);
    return Session{*token, *expiresAt, readAt};
}

std::optional<Duration> Session::age(Instant now) const
{
    if (!issuedAt)
        return std::nullopt;
    return now - *issuedAt;
}

std::optional<Duration> Session::lifetime() const
{
    if (!issuedAt)
        return std::nullopt;
    return expiresAt - *issuedAt;
}

bool Session::shouldRenewNow(Instant now) const
{
    // Covers expired sessions too, as their remaining time is zero or less.
    if (needsRenewal(now))
        return true;
    const auto currentAge = age(now);
    const auto fullLifetime = lifetime();
    // With an unknown issue time the age cannot be judged, so renewal is chosen.
    if (!currentAge || !fullLifetime)
        return true;
    // The larger of the two limits applies. A lifetime of 24 hours gives a share of 6 hours; one
    // of 1 hour gives 15 minutes, so the minimum age of 30 minutes decides.
    const Duration share(static_cast<qint64>(
        std::llround(static_cast<double>(fullLifetime->count()) * kSessionRenewalLifetimeFraction)));
    return *currentAge >= std::max(share, kSessionRenewalMinimumAge);
}

QString Session::toString() const
{
    return QStringLiteral("Session(expiresAt: %1)").arg(formatIso8601(expiresAt));
}

void PrintTo(const Session &session, std::ostream *out)
{
    *out << session.toString().toStdString();
}

} // namespace quillora
