/*
 * Reads a user from a reply and derives avatar initials. For these, initials() chooses a source
 * text, nameParts() splits it at separators, and leading() takes the first letters of a part.
 */
#include "features/auth/domain/auth_user.h"

#include "core/json/json.h"
#include "core/util/trim_unicode.h"

#include <QStringList>

namespace quillora {

AuthUser AuthUser::fromJson(const Json &json)
{
    AuthUser user;
    user.id = scalarAsText(findMember(json, "id")).value_or(QString());
    user.displayName = optionalString(json, "displayName");
    user.email = optionalString(json, "email");
    (void)optionalBool(json, "emailVerified");
    (void)optionalString(json, "picture");
    return user;
}

namespace {

bool isNameSeparator(char32_t c)
{
    return c == U'.' || c == U'_' || c == U'-' || isUnicodeWhiteSpace(c);
}

// Runs of separators give no empty parts: "ann._lee" becomes "ann" and "lee". Text made only of
// separators gives an empty list, which initials() turns into "?".
QStringList nameParts(const QString &source)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar unit = source.at(i);
        // Every separator is in the Basic Multilingual Plane.
        if (isNameSeparator(unit.unicode())) {
            if (!current.isEmpty())
                parts.append(current);
            current.clear();
        } else {
            current.append(unit);
        }
    }
    if (!current.isEmpty())
        parts.append(current);
    return parts;
}

// The first `units` UTF-16 units of `part`, without cutting a surrogate pair in half.
QString leading(const QString &part, qsizetype units)
{
    qsizetype end = std::min(units, part.size());
    // Takes in the second half of a pair the cut would split: with `units` 2 and a letter followed
    // by a surrogate pair, `end` goes from 2 to 3.
    if (end > 0 && end < part.size() && part.at(end - 1).isHighSurrogate())
        ++end;
    return part.left(end);
}

} // namespace

// A display name that is blank after trimming counts as missing, so the e-mail address is used.
QString AuthUser::initials() const
{
    QString source;
    const QString name = displayName ? trimUnicode(*displayName) : QString();
    if (!name.isEmpty())
        source = name;
    else if (email)
        source = trimUnicode(*email);

    const QStringList parts = nameParts(source);
    if (parts.isEmpty())
        return QStringLiteral("?");
    // A single part gives its first two letters, "ann" becoming "AN"; with more parts the first
    // two give one each, so "ann-lee smith" becomes "AL".
    if (parts.size() == 1)
        return leading(parts.first(), 2).toUpper();
    return leading(parts.at(0), 1).toUpper() + leading(parts.at(1), 1).toUpper();
}

} // namespace quillora
