/*
 * Converts attachments between JSON and the struct, and answers questions about their state. There
 * are two input shapes with different key names and strictness: fromJson reads the service's reply
 * and throws without an id, while tryFrom reads message content and returns nothing when a
 * required member is unusable. provisional builds the same struct from a local file before any
 * server reply. The upload, scan, preview and playback states set by these three decide what
 * isReadyForConsumption answers.
 */
#include "features/attachments/domain/attachment.h"

#include "core/json/json.h"
#include "features/attachments/domain/picked_file.h"
#include "features/attachments/domain/readable_format.h"

namespace quillora {

namespace {

const QString kOctetStream = QStringLiteral("application/octet-stream");

// The state members are compared as texts: anything unknown, of another type or absent is
// still pending.
template<typename E>
E stateOf(const Json &json, std::string_view key)
{
    // Two steps can fail, reading the text and matching it to an enumerator, and both end in
    // pending, so a state this client does not know holds the attachment back instead of releasing
    // it.
    const auto name = lenientString(json, key);
    return name ? fromName<E>(*name).value_or(E::pending) : E::pending;
}

// In message content an absent upload or scan state means the attachment was stored already.
template<typename E>
E contentStateOf(const Json &json, std::string_view key)
{
    // Only absence gives ready; a value that is present but unknown still goes through stateOf and
    // becomes pending.
    return hasValue(json, key) ? stateOf<E>(json, key) : E::ready;
}

// Gives an explicit null, so that the member stays in the output when there is no value.
Json textOrNull(const std::optional<QString> &value)
{
    return value ? Json(toStd(*value)) : Json(nullptr);
}

Json integerOrNull(const std::optional<qint64> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

} // namespace

// Only the id is indispensable. Other absent members get defaults: empty texts, size 0, the
// octet-stream type and pending states.
Attachment Attachment::fromJson(const Json &json)
{
    const auto id = lenientString(json, "id");
    if (!id || id->isEmpty())
        throw FormatException("attachment without an id");
    Attachment attachment;
    attachment.id = *id;
    attachment.fileName = optionalString(json, "fileName").value_or(QString());
    attachment.mimeType = optionalString(json, "mimeType").value_or(kOctetStream);
    attachment.byteSize = optionalInt(json, "byteSize").value_or(0);
    attachment.downloadUrl = optionalString(json, "downloadUrl").value_or(QString());
    attachment.status = stateOf<UploadStatus>(json, "status");
    attachment.scanStatus = stateOf<ScanStatus>(json, "scanStatus");
    attachment.previewUrl = optionalString(json, "previewUrl");
    attachment.previewStatus = stateOf<PreviewStatus>(json, "previewStatus");
    attachment.playbackStatus = stateOf<PreviewStatus>(json, "playbackStatus");
    attachment.width = optionalInt(json, "width");
    attachment.height = optionalInt(json, "height");
    attachment.durationMs = optionalInt(json, "durationMs");
    return attachment;
}

std::optional<Attachment> Attachment::tryFrom(const Json &json)
{
    const auto id = lenientString(json, "attachmentId");
    const auto fileName = lenientString(json, "fileName");
    const auto mimeType = lenientString(json, "mimeType");
    const auto byteSize = lenientInt(json, "byteSize");
    const auto url = lenientString(json, "url");
    // Of the texts, only the id must be non-empty; an empty file name, type or address is accepted
    // as long as it is text.
    if (!id || id->isEmpty() || !fileName || !mimeType || !byteSize || !url)
        return std::nullopt;
    Attachment attachment;
    attachment.id = *id;
    attachment.fileName = *fileName;
    attachment.mimeType = *mimeType;
    attachment.byteSize = *byteSize;
    attachment.downloadUrl = *url;
    attachment.status = contentStateOf<UploadStatus>(json, "status");
    attachment.scanStatus = contentStateOf<ScanStatus>(json, "scanStatus");
    attachment.previewUrl = optionalString(json, "previewUrl");
    // Unlike the two states above, an absent preview or playback state is pending here. A picture
    // whose content has no previewStatus is therefore stored and scanned but not yet ready for
    // consumption.
    attachment.previewStatus = stateOf<PreviewStatus>(json, "previewStatus");
    attachment.playbackStatus = stateOf<PreviewStatus>(json, "playbackStatus");
    attachment.width = optionalInt(json, "width");
    attachment.height = optionalInt(json, "height");
    attachment.durationMs = optionalInt(json, "durationMs");
    attachment.localLocator = optionalString(json, "localLocator");
    return attachment;
}

// The caller chooses the id and address; the rest comes from the file, and previewUrl and
// durationMs stay unset.
Attachment Attachment::provisional(const PickedFile &file, const QString &id,
                                   const QString &downloadUrl)
{
    const bool image = file.mimeType.startsWith(QLatin1String("image/"));
    const bool video = file.mimeType.startsWith(QLatin1String("video/"));
    Attachment attachment;
    attachment.id = id;
    attachment.fileName = file.name;
    attachment.mimeType = file.mimeType;
    attachment.byteSize = file.byteSize;
    attachment.downloadUrl = downloadUrl;
    attachment.status = UploadStatus::pending;
    attachment.scanStatus = ScanStatus::pending;
    // States that will never apply start as unsupported, so nothing waits for them. For example,
    // image/png gets a pending preview and unsupported playback, video/mp4 gets both pending, and
    // application/pdf gets both unsupported.
    attachment.previewStatus = image || video ? PreviewStatus::pending : PreviewStatus::unsupported;
    attachment.playbackStatus = video ? PreviewStatus::pending : PreviewStatus::unsupported;
    attachment.width = file.width;
    attachment.height = file.height;
    attachment.localLocator = file.locator;
    return attachment;
}

// Uses the keys fromJson reads, not those of tryFrom, which expects attachmentId and url.
Json Attachment::toJson() const
{
    Json json = Json::object();
    json["id"] = toStd(id);
    json["fileName"] = toStd(fileName);
    json["mimeType"] = toStd(mimeType);
    json["byteSize"] = byteSize;
    json["downloadUrl"] = toStd(downloadUrl);
    json["status"] = toStd(toName(status));
    json["scanStatus"] = toStd(toName(scanStatus));
    json["previewUrl"] = textOrNull(previewUrl);
    json["previewStatus"] = toStd(toName(previewStatus));
    json["playbackStatus"] = toStd(toName(playbackStatus));
    json["width"] = integerOrNull(width);
    json["height"] = integerOrNull(height);
    json["durationMs"] = integerOrNull(durationMs);
    return json;
}

bool Attachment::isImage() const
{
    // The comparison is case-sensitive, so Image/png does not count as a picture.
    return mimeType.startsWith(QLatin1String("image/"));
}

bool Attachment::isVideo() const
{
    return mimeType.startsWith(QLatin1String("video/"));
}

bool Attachment::hasPreview() const
{
    // A ready state alone is not enough: without a non-empty address there is nothing to load.
    return previewStatus == PreviewStatus::ready && previewUrl && !previewUrl->isEmpty();
}

bool Attachment::isReadyForConsumption() const
{
    if (status != UploadStatus::ready || scanStatus != ScanStatus::ready)
        return false;
    // Only pending blocks here; a picture whose preview is unsupported passes, since waiting would
    // bring nothing.
    if ((isImage() || isVideo()) && previewStatus == PreviewStatus::pending)
        return false;
    // Stricter than the preview test: a video needs playback to be exactly ready, so unsupported
    // blocks it as well.
    if (isVideo() && playbackStatus != PreviewStatus::ready)
        return false;
    return true;
}

std::optional<std::chrono::milliseconds> Attachment::duration() const
{
    // Zero and negative lengths count as unknown, so a caller gets either a positive duration or
    // none: 1500 gives 1500 ms, 0 gives nothing.
    if (!durationMs || *durationMs <= 0)
        return std::nullopt;
    return std::chrono::milliseconds(*durationMs);
}

QString Attachment::readableSize() const
{
    return readableByteSize(byteSize);
}

} // namespace quillora
