#pragma once
// Failures of the profile client: a Russian text for the person, the server's error code and a
// technical detail. The subclasses carry fixed texts and codes.

#include <QString>

#include <optional>
#include <stdexcept>

namespace quillora {

class ProfileException : public std::runtime_error {
public:
    explicit ProfileException(QString message, std::optional<QString> code = std::nullopt,
                              std::optional<QString> detail = std::nullopt);

    const QString &message() const { return m_message; }
    const std::optional<QString> &code() const { return m_code; }
    const std::optional<QString> &detail() const { return m_detail; }
    // "ProfileException(<message>)", the same text as what().
    QString toString() const { return QString::fromUtf8(what()); }

private:
    QString m_message;
    std::optional<QString> m_code;
    std::optional<QString> m_detail;
};

// HTTP 401.
class ProfileSessionInvalidException : public ProfileException {
public:
    ProfileSessionInvalidException();
};

// HTTP 409 with the code "profile_unchanged".
class ProfileUnchangedException : public ProfileException {
public:
    ProfileUnchangedException();
};

// Any other HTTP 409: the profile changed elsewhere meanwhile.
class ProfileVersionConflictException : public ProfileException {
public:
    ProfileVersionConflictException();
};

// HTTP 404 with the code "profile_avatar_unavailable": the staged picture cannot be used.
class ProfileAvatarUnavailableException : public ProfileException {
public:
    ProfileAvatarUnavailableException();
};

// HTTP 400, and any other HTTP 404: the server refused the fields.
class ProfileRejectedException : public ProfileException {
public:
    ProfileRejectedException(std::optional<QString> code, QString detail);
};

} // namespace quillora
