/*
 * Holds the reaction emojis on offer and signals when the list is replaced. The constructor and
 * adopt both pass their input through clean, so the list has no blanks or duplicates and is never
 * empty: the defaults step in at construction, and later a useless list leaves the current one in
 * place.
 */
#include "features/messages/domain/reaction_catalogue.h"

#include "core/util/trim_unicode.h"

namespace quillora {

QStringList ReactionCatalogue::defaults()
{
    return {
        QStringLiteral("\U0001F44D"),       // thumbs up
        QStringLiteral("\u2764\uFE0F"),     // red heart
        QStringLiteral("\U0001F602"),       // tears of joy
        QStringLiteral("\U0001F389"),       // party popper
        QStringLiteral("\U0001F525"),       // fire
    };
}

ReactionCatalogue::ReactionCatalogue(const std::optional<QStringList> &initial, QObject *parent)
    : QObject(parent), m_emojis(clean(initial).value_or(defaults()))
{
}

std::optional<QStringList> ReactionCatalogue::clean(const std::optional<QStringList> &list)
{
    if (!list)
        return std::nullopt;
    QStringList cleaned;
    for (const QString &entry : *list) {
        // Trimming only decides whether an entry is blank; entries that differ in surrounding
        // spaces count as different.
        if (!trimUnicode(entry).isEmpty() && !cleaned.contains(entry))
            cleaned.append(entry);
    }
    if (cleaned.isEmpty())
        return std::nullopt;
    return cleaned;
}

void ReactionCatalogue::adopt(const std::optional<QStringList> &list)
{
    auto cleaned = clean(list);
    if (!cleaned || *cleaned == m_emojis)
        return;
    // Replaced before the signal, so that receivers already read the new list.
    m_emojis = std::move(*cleaned);
    emit changed();
}

bool ReactionCatalogue::allows(const QString &emoji) const
{
    return m_emojis.contains(emoji);
}

} // namespace quillora

#include "moc_reaction_catalogue.cpp"
