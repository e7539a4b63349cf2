#pragma once
// A mention of a user inside message text. Offsets are UTF-16 code units (QString indices),
// the end exclusive.

#include <QString>

namespace quillora {

struct MentionSpan {
    QString userId;
    qsizetype start = 0;
    qsizetype end = 0;
    QString displayName;

    // "MentionSpan(@<displayName> → <userId>, <start>..<end>)"
    QString toString() const
    {
        return QStringLiteral("MentionSpan(@%1 → %2, %3..%4)")
            .arg(displayName, userId, QString::number(start), QString::number(end));
    }

    bool operator==(const MentionSpan &) const = default;
};

} // namespace quillora
