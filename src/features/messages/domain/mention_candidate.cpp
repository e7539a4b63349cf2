#include "features/messages/domain/mention_candidate.h"

#include "core/util/trim_unicode.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace quillora {

namespace {

bool separatesInitials(QChar c)
{
    return isUnicodeWhiteSpace(c.unicode()) || c == QLatin1Char('@')
        || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-');
}

// The first `count` user-perceived characters of `text`.
QString firstCharacters(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

} // namespace

QString MentionCandidate::initials() const
{
    const QString trimmed = trimUnicode(title);
    QStringList pieces;
    QString piece;
    for (const QChar c : trimmed) {
        if (separatesInitials(c)) {
            if (!piece.isEmpty())
                pieces.append(std::exchange(piece, QString()));
        } else {
            piece += c;
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    if (pieces.isEmpty())
        return QStringLiteral("@");
    if (pieces.size() == 1)
        return firstCharacters(pieces.first(), 2).toUpper();
    return (firstCharacters(pieces.at(0), 1) + firstCharacters(pieces.at(1), 1)).toUpper();
}

} // namespace quillora
