/*
 * Reads the service's grant object into an UploadGrant: the identifier and address are required
 * and stop the parse with FormatException, while headers and expiry are optional and fall back to
 * the struct's defaults.
 */
#include "features/attachments/data/upload_grant.h"

namespace quillora {

namespace {

// A missing key, a value that is not text and an empty text all fail alike, with the caller's
// message.
QString nonEmptyString(const Json &json, std::string_view key, const char *missing)
{
    const Json *value = findMember(json, key);
    if (!value || !value->is_string() || value->get_ref<const std::string &>().empty())
        throw FormatException(missing);
    return toQString(value->get_ref<const std::string &>());
}

QString textForm(const Json &value)
{
    // Text is taken directly, because the JSON writer would put quotes around it.
    if (value.is_string())
        return toQString(value.get_ref<const std::string &>());
    return QString::fromUtf8(writeCompactBytes(value));
}

} // namespace

UploadGrant UploadGrant::fromJson(const Json &json)
{
    UploadGrant grant;
    grant.id = nonEmptyString(json, "id", "upload grant without an id");
    grant.uploadUrl = nonEmptyString(json, "uploadUrl", "upload grant without an upload URL");
    if (const Json *headers = findMember(json, "headers"); headers && headers->is_object()) {
        for (const auto &[key, value] : headers->items())
            grant.headers.append({toQString(key), textForm(value)});
    }
    // An unreadable expiry leaves the default in place rather than refusing the grant.
    if (const Json *expires = findMember(json, "expiresAt"); expires && expires->is_string()) {
        if (const auto parsed = parseIso8601(toQString(expires->get_ref<const std::string &>())))
            grant.expiresAt = *parsed;
    }
    return grant;
}

} // namespace quillora
