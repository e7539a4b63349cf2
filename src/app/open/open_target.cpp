/*
 * Keeps the table of places that can be opened by name and turns the text of a request into one of
 * them. Registrations go through `add` while the program loads; afterwards `resolve` splits the
 * text at its first colon and looks for an entry with that name and form. `all` and `resolve` hand
 * out pointers into the table itself, so a later `add`, which may move the entries, would leave
 * them dangling.
 */
#include "app/open/open_target.h"

#include "features/chats/data/chat_list_store.h"

#include <algorithm>

namespace quillora {

namespace {

// Filled while the application loads, read afterwards: never changed while read.
std::vector<OpenTarget> &registry()
{
    // Built on first use, so a registration made during another file's static initialisation finds
    // it ready, in whatever order the files are initialised.
    static std::vector<OpenTarget> targets;
    return targets;
}

} // namespace

QString OpenTarget::usage() const
{
    return argument.isEmpty() ? name : name + QStringLiteral(":<") + argument + u'>';
}

bool OpenTargets::add(OpenTarget target)
{
    std::vector<OpenTarget> &targets = registry();
    // The form counts, not the argument's wording: "settings" and "settings:<section>" live side
    // by side, but a second "settings" with any non-empty argument is refused.
    const bool taken = std::any_of(targets.begin(), targets.end(), [&](const OpenTarget &known) {
        return known.name == target.name && known.argument.isEmpty() == target.argument.isEmpty();
    });
    // `resolve` cuts at the first colon, so a name holding one could never be matched.
    if (taken || target.name.isEmpty() || target.name.contains(u':')
        || (!target.open && !target.openOutsideHome))
        return false;
    targets.push_back(std::move(target));
    return true;
}

QList<const OpenTarget *> OpenTargets::all()
{
    QList<const OpenTarget *> sorted;
    for (const OpenTarget &target : registry())
        sorted << &target;
    // The order in which files register is not fixed; sorting keeps the usage text the same from
    // build to build.
    std::sort(sorted.begin(), sorted.end(), [](const OpenTarget *a, const OpenTarget *b) {
        if (a->name != b->name)
            return a->name < b->name;
        return a->argument.isEmpty() && !b->argument.isEmpty();
    });
    return sorted;
}

QString OpenTargets::usageList()
{
    QStringList forms;
    for (const OpenTarget *target : all())
        forms << target->usage();
    return forms.join(QStringLiteral(", "));
}

std::optional<ResolvedOpenTarget> OpenTargets::resolve(const QString &text, QString *error)
{
    // "chat:a:b" gives the name "chat" and the argument "a:b". "chat:" still has a colon, so it
    // picks the form with an argument and passes an empty one.
    const qsizetype colon = text.indexOf(u':');
    const QString name = colon < 0 ? text : text.left(colon);
    const QString argument = colon < 0 ? QString() : text.mid(colon + 1);
    const OpenTarget *sameName = nullptr;
    for (const OpenTarget *target : all()) {
        if (target->name != name)
            continue;
        sameName = target;
        if (target->argument.isEmpty() == (colon < 0))
            return ResolvedOpenTarget{target, argument};
    }
    if (error) {
        if (sameName && colon < 0)
            *error = QStringLiteral("the target \"%1\" needs a value: %2")
                         .arg(name, sameName->usage());
        else if (sameName)
            *error = QStringLiteral("the target \"%1\" takes no value").arg(name);
        else
            *error = QStringLiteral("unknown target \"%1\"; known: %2").arg(text, usageList());
    }
    return std::nullopt;
}

std::shared_ptr<const ChatListItem> OpenTargets::chatTitled(const ChatListStore &chats,
                                                            const QString &title, QString *error)
{
    // Titles are compared exactly and the first match wins, so a row hides a thread of the same
    // title.
    QList<ChatListItemPtr> rows = chats.items();
    rows << chats.threads();
    for (const ChatListItemPtr &row : rows) {
        if (row && row->title == title)
            return row;
    }
    if (error) {
        QStringList titles;
        for (const ChatListItemPtr &row : rows) {
            if (row && !titles.contains(row->title))
                titles << QStringLiteral("\"%1\"").arg(row->title);
        }
        *error = QStringLiteral("no chat titled \"%1\" in the chat list; there are: %2")
                     .arg(title, titles.isEmpty() ? QStringLiteral("none") : titles.join(u", "));
    }
    return nullptr;
}

} // namespace quillora
