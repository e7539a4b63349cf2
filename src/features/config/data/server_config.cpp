/*
 * Reads the server's configuration reply and converts the stored copy to and from JSON. The two
 * layouts differ: the reply nests its list as reactions.allowed, while the stored copy has a flat
 * reactions array beside etag and fetchedAt and no schema version. Both lists are filtered by
 * nonEmptyTexts.
 */
#include "features/config/data/server_config.h"

#include "core/json/json.h"

namespace quillora {

QStringList nonEmptyTexts(const Json *array)
{
    QStringList texts;
    if (!array || !array->is_array())
        return texts;
    // One unusable element does not reject the rest: ["a", 3, "", "b"] gives "a" and "b".
    for (const Json &element : *array) {
        if (element.is_string() && !element.get_ref<const std::string &>().empty())
            texts.append(toQString(element.get_ref<const std::string &>()));
    }
    return texts;
}

std::optional<ServerConfig> ServerConfig::tryFrom(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    ServerConfig config;
    const Json *version = findMember(json, "schemaVersion");
    // The raw member's type is tested first, so 2.0 or a quoted "2" leaves the default of -1.
    if (version && version->is_number_integer())
        config.schemaVersion = lenientInt(json, "schemaVersion").value_or(-1);
    if (const Json *reactions = lenientObject(json, "reactions"))
        config.allowedReactions = nonEmptyTexts(lenientArray(*reactions, "allowed"));
    return config;
}

std::optional<StoredServerConfig> StoredServerConfig::tryFrom(const Json &json)
{
    const Json *reactions = lenientArray(json, "reactions");
    const auto fetchedText = lenientString(json, "fetchedAt");
    if (!reactions || !fetchedText)
        return std::nullopt;
    const auto fetchedAt = parseIso8601(*fetchedText);
    if (!fetchedAt)
        return std::nullopt;
    return StoredServerConfig{nonEmptyTexts(reactions), lenientString(json, "etag"), *fetchedAt};
}

Json StoredServerConfig::toJson() const
{
    Json json = Json::object();
    Json list = Json::array();
    for (const QString &reaction : reactions)
        list.push_back(toStd(reaction));
    json["reactions"] = std::move(list);
    // A missing etag is written as an explicit null, so the key is present in each record.
    json["etag"] = etag ? Json(toStd(*etag)) : Json(nullptr);
    json["fetchedAt"] = toStd(formatIso8601(fetchedAt));
    return json;
}

} // namespace quillora
