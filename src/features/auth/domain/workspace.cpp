/*
 * Turns the JSON of a workspace into a Workspace and back. On reading, an unusable value in a
 * field other than the name falls back to empty, active or absent, so one odd field does not cost
 * the whole workspace. An active state is left out on writing, since reading restores it as the
 * default.
 */
#include "features/auth/domain/workspace.h"

#include "core/json/json.h"

namespace quillora {

namespace {

std::optional<Instant> lenientTime(const Json &json, std::string_view key)
{
    const auto text = lenientString(json, key);
    return text ? parseIso8601(*text) : std::nullopt;
}

// Accepts the count as a JSON integer or as decimal text: 5 and "5" both give 5, while 2.5, "5a",
// 0 and -3 give nothing.
std::optional<qint64> memberCountOf(const Json &json)
{
    const Json *value = findMember(json, "memberCount");
    std::optional<qint64> count;
    if (value && value->is_number_integer()) {
        count = lenientInt(json, "memberCount");
    } else if (value && value->is_string()) {
        bool ok = false;
        // `ok` is also false for text beyond the qint64 range, so an overflowing count becomes
        // absent.
        const qint64 parsed = toQString(value->get<std::string>()).toLongLong(&ok);
        if (ok)
            count = parsed;
    }
    if (count && *count < 1)
        return std::nullopt;
    return count;
}

} // namespace

Workspace Workspace::fromJson(const Json &json)
{
    Workspace workspace;
    workspace.id = scalarAsText(findMember(json, "id")).value_or(QString());
    workspace.externalId = scalarAsText(findMember(json, "externalId")).value_or(QString());
    workspace.name = optionalString(json, "name");
    const auto state = lenientString(json, "state");
    workspace.state = state ? fromName<WorkspaceState>(*state).value_or(WorkspaceState::Active)
                            : WorkspaceState::Active;
    workspace.deletedAt = lenientTime(json, "deletedAt");
    workspace.purgeAt = lenientTime(json, "purgeAt");
    workspace.memberCount = memberCountOf(json);
    return workspace;
}

Json Workspace::toJson() const
{
    Json json = Json::object();
    json["id"] = toStd(id);
    json["externalId"] = toStd(externalId);
    json["name"] = name ? Json(toStd(*name)) : Json(nullptr);
    if (isPendingDeletion())
        json["state"] = "pending_deletion";
    if (deletedAt)
        json["deletedAt"] = toStd(formatIso8601(*deletedAt));
    if (purgeAt)
        json["purgeAt"] = toStd(formatIso8601(*purgeAt));
    return json;
}

} // namespace quillora
