#pragma once
// Programming and platform faults. Recovery code catches the runtime failures of a family
// (std::runtime_error and its kin) and lets these pass, so a broken invariant is never mistaken
// for a failed request.

#include <QString>

#include <stdexcept>

namespace quillora {

// An operation called in a state where it cannot run (a broken clock, an exhausted counter).
class StateError : public std::logic_error {
public:
    explicit StateError(const char *message) : std::logic_error(message) {}
    explicit StateError(const QString &message) : std::logic_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// An argument that a caller should never have passed.
class ArgumentError : public std::logic_error {
public:
    explicit ArgumentError(const char *message) : std::logic_error(message) {}
    explicit ArgumentError(const QString &message) : std::logic_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace quillora
