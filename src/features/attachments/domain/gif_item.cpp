/*
 * Reads a GIF from JSON and writes it back in the same shape. fromJson gathers the required values
 * first and builds an item only once all are present; the optional texts then fall back to
 * defaults. Nothing here throws for a missing key or a value of another kind, since the two
 * helpers answer with none instead.
 */
#include "features/attachments/domain/gif_item.h"

#include "core/json/json.h"

namespace quillora {

namespace {

std::optional<QString> strictString(const Json &json, std::string_view key)
{
    const Json *value = findMember(json, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return toQString(value->get<std::string>());
}

// A fraction such as 320.0 is not an integer to the JSON library and gives none, as do 0 and
// negative numbers.
std::optional<qint64> positiveInt(const Json &json, std::string_view key)
{
    const Json *value = findMember(json, key);
    if (!value || !value->is_number_integer())
        return std::nullopt;
    const qint64 number = value->get<qint64>();
    if (number <= 0)
        return std::nullopt;
    return number;
}

} // namespace

QString GifItem::spokenName() const
{
    if (!alt.isEmpty())
        return alt;
    if (!title.isEmpty())
        return title;
    return QStringLiteral("GIF");
}

std::optional<GifItem> GifItem::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    auto provider = strictString(json, "provider");
    auto assetId = strictString(json, "assetId");
    auto previewUrl = strictString(json, "previewUrl");
    auto mediaUrl = strictString(json, "mediaUrl");
    const auto width = positiveInt(json, "width");
    const auto height = positiveInt(json, "height");
    // One bad required value drops the whole item. An empty text still passes, as only presence
    // and kind are tested.
    if (!provider || !assetId || !previewUrl || !mediaUrl || !width || !height)
        return std::nullopt;
    GifItem item;
    item.provider = std::move(*provider);
    item.assetId = std::move(*assetId);
    item.previewUrl = std::move(*previewUrl);
    item.mediaUrl = std::move(*mediaUrl);
    item.width = *width;
    item.height = *height;
    // The default stands in for an absent format or one that is not text; an empty text is kept as
    // it is.
    item.format = strictString(json, "format").value_or(QStringLiteral("gif"));
    item.alt = strictString(json, "alt").value_or(QString());
    item.title = strictString(json, "title").value_or(QString());
    // Only the label is read from here. The provider comes from the top-level key, and toJson
    // writes that one value in both places.
    if (const Json *attribution = findMember(json, "attribution"); attribution && attribution->is_object())
        item.label = strictString(*attribution, "label").value_or(QString());
    return item;
}

Json GifItem::toJson() const
{
    Json json = Json::object();
    json["provider"] = toStd(provider);
    json["assetId"] = toStd(assetId);
    json["previewUrl"] = toStd(previewUrl);
    json["mediaUrl"] = toStd(mediaUrl);
    json["width"] = width;
    json["height"] = height;
    json["format"] = toStd(format);
    json["alt"] = toStd(alt);
    json["title"] = toStd(title);
    Json attribution = Json::object();
    attribution["provider"] = toStd(provider);
    attribution["label"] = toStd(label);
    json["attribution"] = std::move(attribution);
    return json;
}

} // namespace quillora
