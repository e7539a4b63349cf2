#pragma once
// A failure reported by SQLite, with its result code.

#include <QString>

#include <stdexcept>

namespace quillora {

class SqliteException : public std::runtime_error {
public:
    SqliteException(int code, const QString &message)
        : std::runtime_error(message.toStdString()), m_code(code)
    {
    }
    // The primary or extended SQLite result code (SQLITE_BUSY, SQLITE_CONSTRAINT_UNIQUE, ...).
    int code() const { return m_code; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    int m_code;
};

} // namespace quillora
