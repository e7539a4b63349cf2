/*
 * Builds the Russian notice line of a system message from its event name and the people in its
 * data. The event is tested against the known names in turn, and the matching branch returns a
 * line or none. Names are trimmed first, and a blank one counts as missing.
 */
#include "features/messages/domain/system_notice.h"

#include "core/util/trim_unicode.h"

namespace quillora {

namespace {

// The trimmed "displayName" of data's `key` object when non-empty.
std::optional<QString> personName(const Json &data, std::string_view key)
{
    const Json *person = lenientObject(data, key);
    if (!person)
        return std::nullopt;
    const auto name = lenientString(*person, "displayName");
    if (!name)
        return std::nullopt;
    QString trimmed = trimUnicode(*name);
    return trimmed.isEmpty() ? std::nullopt : std::optional(std::move(trimmed));
}

// Compares user ids, not display names. A missing or empty actor id gives false, so two people
// without ids are not taken for one.
bool samePerson(const Json &data)
{
    const Json *actor = lenientObject(data, "actor");
    const Json *subject = lenientObject(data, "subject");
    if (!actor || !subject)
        return false;
    const auto actorId = lenientString(*actor, "userId");
    return actorId && !actorId->isEmpty() && lenientString(*subject, "userId") == actorId;
}

} // namespace

std::optional<QString> systemNoticeFor(const Message &message)
{
    if (!message.isSystem())
        return std::nullopt;
    const Json &data = message.content.data;
    const auto event = lenientString(data, "event");
    if (!event)
        return std::nullopt;

    // The actor falls back to a placeholder, so a line can still be formed. The subject stays
    // optional, because the events that name one give no notice without it.
    const QString actor = personName(data, "actor").value_or(QStringLiteral("Кто-то"));
    const auto subject = personName(data, "subject");
    const auto is = [&](const char *name) { return *event == QLatin1String(name); };

    // Gives the same result as an unknown event, but marks this one as known and left out on
    // purpose.
    if (is("chat_created"))
        return std::nullopt;
    if (is("recording_summary_ready"))
        return QStringLiteral("Итоги звонка готовы");
    if (is("member_added")) {
        if (!subject)
            return std::nullopt;
        // Someone who adds themselves is both actor and subject, so the line names one person:
        // "Ann присоединился(ась) к группе" rather than "Ann добавил(а) Ann".
        if (samePerson(data))
            return *subject + QStringLiteral(" присоединился(ась) к группе");
        return actor + QStringLiteral(" добавил(а) ") + *subject;
    }
    if (is("member_kicked"))
        return subject ? std::optional(actor + QStringLiteral(" исключил(а) ") + *subject)
                       : std::nullopt;
    if (is("member_left"))
        return actor + QStringLiteral(" вышел(ла) из группы");
    if (is("ownership_transferred")) {
        return subject
            ? std::optional(actor + QStringLiteral(" передал(а) владение группой: ") + *subject)
            : std::nullopt;
    }
    if (is("role_changed")) {
        if (!subject)
            return std::nullopt;
        // The role stays optional: a missing one equals neither name below and ends in the neutral
        // line, which leaves out the actor.
        const auto role = lenientString(data, "role");
        if (role == QLatin1String("admin"))
            return actor + QStringLiteral(" назначил(а) ") + *subject
                + QStringLiteral(" администратором");
        if (role == QLatin1String("member"))
            return actor + QStringLiteral(" снял(а) с ") + *subject
                + QStringLiteral(" права администратора");
        return QStringLiteral("Роль участника ") + *subject + QStringLiteral(" изменена");
    }
    if (is("chat_renamed")) {
        // An empty title falls back to the shorter line, which avoids a pair of empty quotes. The
        // title is not trimmed, unlike the names.
        const auto title = lenientString(data, "title");
        if (title && !title->isEmpty())
            return actor + QStringLiteral(" переименовал(а) группу в «") + *title
                + QStringLiteral("»");
        return actor + QStringLiteral(" переименовал(а) группу");
    }
    if (is("chat_description_changed"))
        return actor + QStringLiteral(" изменил(а) описание группы");
    if (is("chat_avatar_changed"))
        return actor + QStringLiteral(" изменил(а) фото группы");
    if (is("message_pinned"))
        return actor + QStringLiteral(" закрепил(а) сообщение");
    if (is("message_unpinned"))
        return actor + QStringLiteral(" открепил(а) сообщение");
    return std::nullopt;
}

} // namespace quillora
