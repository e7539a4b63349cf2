#pragma once
// The subtitle that says who is typing, from the display names of the typists in the order
// they started: "Аня печатает…", "Аня и Борис печатают…", "Аня, Борис и ещё 2 печатают…".

#include <QString>
#include <QStringList>

#include <optional>

namespace quillora {

// Blank names are left out (the others are used as given); none when no name is left.
std::optional<QString> typingSentence(const QStringList &names);

} // namespace quillora
