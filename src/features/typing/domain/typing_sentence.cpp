/*
 * Builds the typing subtitle by dropping blank names first, then choosing the wording by how many
 * are left.
 */
#include "features/typing/domain/typing_sentence.h"

#include "core/util/trim_unicode.h"

namespace quillora {

std::optional<QString> typingSentence(const QStringList &names)
{
    QStringList kept;
    for (const QString &name : names) {
        if (!trimUnicode(QStringView(name)).isEmpty())
            kept.append(name);
    }
    switch (kept.size()) {
    case 0:
        return std::nullopt;
    case 1:
        return kept[0] + QStringLiteral(" печатает…");
    case 2:
        return kept[0] + QStringLiteral(" и ") + kept[1] + QStringLiteral(" печатают…");
    default:
        // Two names are spelled out and the others only counted: five kept names give 5 - 2 = 3
        // after "и ещё".
        return kept[0] + QStringLiteral(", ") + kept[1] + QStringLiteral(" и ещё ")
               + QString::number(kept.size() - 2) + QStringLiteral(" печатают…");
    }
}

} // namespace quillora
