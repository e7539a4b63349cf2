/*
 * Turns an attachment upload into JSON text that outlives a restart, and back into a picked file.
 * encode writes the fields as they are, while decode checks each value before taking it and throws
 * FormatException on the first that breaks a rule. fingerprint hashes a smaller object, built
 * separately from the encoded one.
 */
#include "features/attachments/domain/durable_attachment_payload.h"

#include "core/json/json.h"
#include "core/util/sha256_hex.h"

namespace quillora {

namespace {

[[noreturn]] void invalid()
{
    throw FormatException("invalid attachment outbox payload");
}

QString requiredText(const Json &json, std::string_view key)
{
    const Json *value = findMember(json, key);
    if (!value || !value->is_string())
        invalid();
    return toQString(value->get_ref<const std::string &>());
}

// A missing key and an explicit null both mean no dimension, which matches the nulls that encode
// writes. Anything else must be a whole number from 1 up, so 0, 800.0 and "800" are refused.
std::optional<qint64> optionalDimension(const Json &json, std::string_view key)
{
    const Json *value = findMember(json, key);
    if (!value || value->is_null())
        return std::nullopt;
    // The type test comes first because get would convert a fraction silently and throw another
    // exception type for a text.
    if (!value->is_number_integer() || value->get<qint64>() < 1)
        invalid();
    return value->get<qint64>();
}

Json nullable(const std::optional<qint64> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

} // namespace

DurableAttachmentPayload DurableAttachmentPayload::fromFile(const PickedFile &file,
                                                            const QString &purpose,
                                                            const std::optional<QString> &chatId)
{
    // Aggregate initialisation goes by position, so this order must follow the field order of the
    // struct.
    return {file.name, file.mimeType, file.byteSize, file.locator, file.width,
            file.height, purpose,   chatId};
}

QString DurableAttachmentPayload::encode() const
{
    Json json = Json::object();
    json["fileName"] = toStd(fileName);
    json["contentType"] = toStd(contentType);
    json["size"] = size;
    json["locator"] = toStd(locator);
    json["width"] = nullable(width);
    json["height"] = nullable(height);
    json["purpose"] = toStd(purpose);
    json["chatId"] = chatId ? Json(toStd(*chatId)) : Json(nullptr);
    return QString::fromUtf8(writeCompactBytes(json));
}

DurableAttachmentPayload DurableAttachmentPayload::decode(const QString &text)
{
    Json json;
    try {
        json = parseJson(text.toUtf8());
    } catch (const FormatException &) {
        // Text that cannot be parsed gets the same message as valid JSON of another kind, such as
        // an array.
        throw FormatException("attachment outbox payload is not an object");
    }
    if (!json.is_object())
        throw FormatException("attachment outbox payload is not an object");
    DurableAttachmentPayload payload;
    payload.fileName = requiredText(json, "fileName");
    payload.contentType = requiredText(json, "contentType");
    const Json *size = findMember(json, "size");
    if (!size || !size->is_number_integer() || size->get<qint64>() <= 0)
        invalid();
    payload.size = size->get<qint64>();
    payload.locator = requiredText(json, "locator");
    payload.width = optionalDimension(json, "width");
    payload.height = optionalDimension(json, "height");
    payload.purpose = requiredText(json, "purpose");
    if (const Json *chat = findMember(json, "chatId"); chat && !chat->is_null()) {
        if (!chat->is_string())
            invalid();
        payload.chatId = toQString(chat->get_ref<const std::string &>());
    }
    return payload;
}

QString DurableAttachmentPayload::fingerprint() const
{
    // Path, picture size and chat are left out, so the same file picked from another folder or for
    // another chat keeps its fingerprint. Changing a key or its value format here changes the
    // fingerprint of every payload.
    Json json = Json::object();
    json["fileName"] = toStd(fileName);
    json["contentType"] = toStd(contentType);
    json["size"] = size;
    json["purpose"] = toStd(purpose);
    return sha256Hex(QString::fromUtf8(writeCompactBytes(json)));
}

PickedFile DurableAttachmentPayload::file() const
{
    PickedFile file;
    file.name = fileName;
    file.byteSize = size;
    file.mimeType = contentType;
    file.locator = locator;
    file.width = width;
    file.height = height;
    return file;
}

} // namespace quillora
