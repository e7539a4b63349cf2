/*
 * Maps the reason a chat left the list to a finished toast text and tone, in one switch that also
 * looks at the new workspace's name for a move.
 */
#include "features/chats/domain/describe_departure.h"

namespace quillora {

std::pair<QString, AppToastTone> describeDeparture(const ChatDeparture &departure)
{
    const QString &title = departure.title;
    switch (departure.reason) {
    case ChatDepartureReason::removed:
        return {QStringLiteral("Вы больше не участник группы «%1»").arg(title),
                AppToastTone::caution};
    case ChatDepartureReason::deleted:
        return {QStringLiteral("Группа «%1» удалена").arg(title), AppToastTone::caution};
    case ChatDepartureReason::moved:
        if (departure.newWorkspaceName) {
            // Both strings go into one arg call, which fills the places in a single pass, so a
            // title that itself contains "%2" stays as it is.
            return {QStringLiteral("Группа «%1» теперь в пространстве «%2»")
                        .arg(title, *departure.newWorkspaceName),
                    AppToastTone::neutral};
        }
        return {QStringLiteral("Группа «%1» перенесена в другое пространство").arg(title),
                AppToastTone::neutral};
    case ChatDepartureReason::unavailable:
        break;
    }
    // Reached by unavailable and by a value that no case names, so the function has an answer for
    // either.
    return {QStringLiteral("Группа «%1» больше недоступна").arg(title), AppToastTone::caution};
}

} // namespace quillora
