#pragma once
// Finding links in plain text. Offsets are UTF-16 code units (QString indices), end exclusive.

#include <QList>
#include <QString>
#include <QUrl>

namespace quillora {

struct LinkSpan {
    qsizetype start = 0;
    qsizetype end = 0;
    QUrl uri; // "https://" added in front of a link written as "www."

    // "LinkSpan(<start>..<end> → <uri>)"
    QString toString() const;

    bool operator==(const LinkSpan &) const = default;
};

// The http, https and "www." links of `text` in text order. A link starts where the character
// before it is not an ASCII letter, digit, "_", "@", ".", "/" or "-", runs to the next white
// space, "<", ">", "«", "»" or double quote, and loses trailing punctuation (closing brackets
// only when unbalanced). It counts when it parses with an authority, the scheme http or https
// and a host with a dot.
QList<LinkSpan> findLinks(const QString &text);

} // namespace quillora
