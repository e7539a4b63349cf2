#pragma once
// The application's entry arguments, read so that a link never steers the start.
//
// A link comes from outside: the `quillora` URL protocol starts the program as
// `quillora.exe --link "<link>"`, and a careless launcher may still pass it bare, so a crafted
// link can carry text such as `" --server=https://elsewhere "`. A link is data, never options:
// a start that carries a link before any "--" (`--link LINK`, `--link=LINK`, or an argument
// that starts with "quillora:", in any case) uses that link alone and ignores every other
// argument. Options are read only before a "--"; after it only the first argument counts, as
// the link a developer names beside the options of the run (`quillora --demo ... --
// quillora://invite/...`).

#include <QString>
#include <QStringList>

#include <optional>

namespace quillora {

struct EntryArguments {
    // The arguments to read options from (the program name left out).
    QStringList options;
    // The link the start carries, as given.
    std::optional<QString> link;
    // How many arguments were left out because the start carries a link (or stood after the
    // link that followed "--").
    int ignored = 0;

    // `arguments`: the entry arguments after the program name.
    static EntryArguments from(const QStringList &arguments);
};

} // namespace quillora
