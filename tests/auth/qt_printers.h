/*
 * Prints Qt texts quoted and lists in brackets through global PrintTo overloads, which GoogleTest
 * finds by argument-dependent lookup beside the Qt types they take.
 */
#pragma once
// Readable test failure messages for Qt texts.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << '"' << bytes.toStdString() << '"';
}

inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}
