/*
 * Reads a sender from JSON, accepting two spellings for the id, the name and the type. Type checks
 * that can throw run before the id and name are examined, so a wrongly typed avatarUrl fails the
 * read even when the sender would otherwise come out as none.
 */
#include "features/messages/domain/message_sender.h"

#include "core/json/json.h"

namespace quillora {

namespace {

// The member under `key`, or under `fallbackKey` when the first is absent or null.
const Json *memberOr(const Json &object, std::string_view key, std::string_view fallbackKey)
{
    const Json *value = findMember(object, key);
    // Only absent or null falls back: an empty "principalId" hides a filled "id", and the sender
    // is then none.
    if (!value || value->is_null())
        value = findMember(object, fallbackKey);
    return value;
}

std::optional<QString> nonEmptyString(const Json *value)
{
    if (!value || !value->is_string() || value->get_ref<const std::string &>().empty())
        return std::nullopt;
    return toQString(value->get_ref<const std::string &>());
}

} // namespace

std::optional<MessageSender> MessageSender::tryFrom(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    // The principal's type is checked, not kept.
    if (hasValue(value, "principalType"))
        (void)optionalString(value, "principalType");
    else
        (void)optionalString(value, "type");
    const auto avatarUrl = optionalString(value, "avatarUrl");

    const auto id = nonEmptyString(memberOr(value, "principalId", "id"));
    const auto name = nonEmptyString(memberOr(value, "displayName", "name"));
    if (!id || !name)
        return std::nullopt;
    const Json *guest = findMember(value, "guest");
    // Anything but a JSON true, such as 1 or "true", reads as not a guest.
    return MessageSender{*id, *name, avatarUrl, guest && guest->is_boolean() && guest->get<bool>()};
}

} // namespace quillora
