#pragma once
// The one failure family of the invite clients (workspace invites, chat invites, group guest
// invites): a Russian text for the person, the server's error code, the wait the server asked
// for, and a technical detail that is never shown.

#include "core/time/instant.h"

#include <QString>

#include <optional>
#include <stdexcept>

namespace quillora {

class WorkspaceInvitesException : public std::runtime_error {
public:
    WorkspaceInvitesException(QString message, std::optional<QString> code,
                              std::optional<Duration> retryAfter, QString detail);

    const QString &message() const { return m_message; }
    const std::optional<QString> &code() const { return m_code; }
    const std::optional<Duration> &retryAfter() const { return m_retryAfter; }
    const QString &detail() const { return m_detail; }
    // "WorkspaceInvitesException(<code>): <message>" ("null" without a code); the same text as
    // what().
    QString toString() const { return QString::fromUtf8(what()); }

private:
    QString m_message;
    std::optional<QString> m_code;
    std::optional<Duration> m_retryAfter;
    QString m_detail;
};

// HTTP 401, whatever the body says: the caller asks for the sign-in to be revalidated.
class InvitesSessionInvalidException : public WorkspaceInvitesException {
public:
    InvitesSessionInvalidException();
};

// An invite link that is invalid or used up.
class InviteInvalidException : public WorkspaceInvitesException {
public:
    InviteInvalidException();
};

// The workspace admits no members through links.
class InviteMembershipDisabledException : public WorkspaceInvitesException {
public:
    InviteMembershipDisabledException();
};

} // namespace quillora
