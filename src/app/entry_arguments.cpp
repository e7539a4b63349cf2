/*
 * Sorts the arguments into options and at most one link. The part before the first "--" is
 * searched for a link, and the first one found ends the reading with the options left empty. Only
 * when there is none do the options count, with a link taken from after the separator.
 */
#include "app/entry_arguments.h"

namespace quillora {

namespace {

const QString kLinkOption = QStringLiteral("--link");
const QString kLinkOptionWithValue = QStringLiteral("--link=");
const QString kEndOfOptions = QStringLiteral("--");

bool isQuilloraLink(const QString &argument)
{
    return argument.startsWith(QLatin1String("quillora:"), Qt::CaseInsensitive);
}

} // namespace

EntryArguments EntryArguments::from(const QStringList &arguments)
{
    const qsizetype end = arguments.indexOf(kEndOfOptions);
    const QStringList before = end < 0 ? arguments : arguments.first(end);
    const QStringList after = end < 0 ? QStringList() : arguments.sliced(end + 1);

    // A link among the options: the start belongs to the link alone.
    for (qsizetype i = 0; i < before.size(); ++i) {
        const QString &argument = before.at(i);
        std::optional<QString> link;
        qsizetype used = 1;
        if (argument == kLinkOption) {
            // Without a value after it, the result carries neither link nor options.
            if (i + 1 < before.size()) {
                link = before.at(i + 1);
                used = 2;
            }
        } else if (argument.startsWith(kLinkOptionWithValue)) {
            link = argument.sliced(kLinkOptionWithValue.size());
        } else if (isQuilloraLink(argument)) {
            link = argument;
        } else {
            continue;
        }
        // For `--demo --link L -- x`, used is 2 of 5 arguments, so ignored becomes 3.
        EntryArguments result;
        result.link = std::move(link);
        // Everything else, the separator and what follows it included.
        result.ignored = static_cast<int>(arguments.size() - used);
        return result;
    }

    // For `--demo -- L x`, options hold `--demo`, the link is L and ignored is 1.
    EntryArguments result;
    result.options = before;
    if (!after.isEmpty()) {
        result.link = after.constFirst();
        result.ignored = static_cast<int>(after.size() - 1);
    }
    return result;
}

} // namespace quillora
