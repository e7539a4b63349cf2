/*
 * Turns a JSON object into a Gazebo, or refuses it as a whole with a FormatException for the first
 * broken rule. Softer deviations, such as extra fields, unfamiliar enumeration values or an
 * unrecognised recording session, are reported to the optional diagnostics callback and reading
 * goes on. toJson() writes the record back under the same keys, withRecordingState() makes an
 * altered copy, and compare() defines an order. Helpers such as integerIn() and timestamp() refuse
 * by themselves, so fromJson() can use their results directly.
 */
#include "features/gazebos/domain/gazebo.h"

#include "core/json/json.h"
#include "features/gazebos/domain/gazebo_reading.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quillora {

namespace {

using namespace gazebo_reading;

// These must be present, though chatId, description and expiresAt may be null.
constexpr std::array<std::string_view, 13> kRequiredKeys = {
    "id", "chatId", "title", "description", "position", "maxParticipants", "videoEnabled",
    "accessType", "kind", "status", "expiresAt", "createdAt", "updatedAt",
};

// Known but allowed to be absent, and not counted as additional fields.
constexpr std::array<std::string_view, 4> kOptionalKeys = {
    "screenSharingEnabled", "recordingEnabled", "recordingStateRevision", "activeRecordingSession",
};

constexpr qsizetype kMaxShortText = 80;
constexpr qsizetype kMaxDescription = 500;

void report(const Gazebo::Diagnostics &diagnostics, const QString &line)
{
    if (!diagnostics)
        return;
    try {
        diagnostics(line);
    } catch (...) {
        // A failing reporter never stops reading.
    }
}

// Marked noreturn because the readers dereference their optionals right after the check that calls
// it.
[[noreturn]] void refuse(const char *message)
{
    throw FormatException(message);
}

bool contains(const auto &keys, std::string_view key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// A JSON string of 1 to 80 UTF-16 code units.
std::optional<QString> shortText(const Json &json, std::string_view key)
{
    auto value = text(findMember(json, key));
    if (!value || value->isEmpty() || value->size() > kMaxShortText)
        return std::nullopt;
    return value;
}

// The enumerations share one rule: a short text, known or reported as unknown (the text
// "unknown" itself included).
template<typename E>
E enumeration(const Json &json, std::string_view key, const char *refusal,
              const Gazebo::Diagnostics &diagnostics)
{
    const auto value = shortText(json, key);
    if (!value)
        refuse(refusal);
    const E known = fromName<E>(*value).value_or(E::unknown);
    if (known == E::unknown) {
        report(diagnostics,
               QStringLiteral("event=model_unknown field=%1")
                   .arg(QLatin1StringView(key.data(), static_cast<qsizetype>(key.size()))));
    }
    return known;
}

// Absent or null reads as false; otherwise a JSON boolean.
bool optionalFlag(const Json &json, std::string_view key, const char *refusal)
{
    const Json *value = findMember(json, key);
    if (!value || value->is_null())
        return false;
    if (!value->is_boolean())
        refuse(refusal);
    return value->get<bool>();
}

qint64 integerIn(const Json &json, std::string_view key, qint64 min, qint64 max,
                 const char *refusal)
{
    // Both bounds are allowed values: position takes 0 and 10000, maxParticipants 2 and 500.
    const auto value = exactInteger(findMember(json, key));
    if (!value || *value < min || *value > max)
        refuse(refusal);
    return *value;
}

Instant timestamp(const Json &json, std::string_view key, const char *refusal)
{
    const auto value = zonedTime(findMember(json, key));
    if (!value)
        refuse(refusal);
    return *value;
}

} // namespace

Gazebo Gazebo::fromJson(const Json &json, const Diagnostics &diagnostics)
{
    if (!json.is_object())
        refuse("gazebo fields");
    // Must run before the fields are read: the const operator[] used further down is undefined for
    // a missing key.
    for (const auto key : kRequiredKeys) {
        if (!json.contains(key))
            refuse("gazebo fields");
    }
    // Only the number is reported, not the names: two unfamiliar keys give "additionalFields=2".
    int additional = 0;
    for (const auto &[key, value] : json.items()) {
        if (!contains(kRequiredKeys, key) && !contains(kOptionalKeys, key))
            ++additional;
    }
    if (additional > 0)
        report(diagnostics, QStringLiteral("event=model_unknown additionalFields=%1").arg(additional));

    // The order of the checks decides which refusal is raised when several rules are broken: a bad
    // kind is named before a bad id. Reports made on the way are not taken back by a later
    // refusal.
    Gazebo gazebo;
    gazebo.accessType =
        enumeration<GazeboAccessType>(json, "accessType", "gazebo.accessType", diagnostics);
    gazebo.kind = enumeration<GazeboKind>(json, "kind", "gazebo.kind", diagnostics);
    gazebo.status = enumeration<GazeboStatus>(json, "status", "gazebo.status", diagnostics);

    const Json &video = json["videoEnabled"];
    if (!video.is_boolean())
        refuse("gazebo.videoEnabled");
    gazebo.videoEnabled = video.get<bool>();
    gazebo.screenSharingEnabled =
        optionalFlag(json, "screenSharingEnabled", "gazebo.screenSharingEnabled");
    gazebo.recordingEnabled = optionalFlag(json, "recordingEnabled", "gazebo.recordingEnabled");

    // Absent or null keeps the default of the field; anything else must be a text that
    // isRevision() accepts.
    const Json *revision = findMember(json, "recordingStateRevision");
    if (revision && !revision->is_null()) {
        const auto revisionText = text(revision);
        if (!revisionText || !isRevision(*revisionText))
            refuse("gazebo.recordingStateRevision");
        gazebo.recordingStateRevision = *revisionText;
    }

    // A value that is no object refuses the gazebo, and an unrecognised status or availability
    // only drops the session. A recognised session with a bad id or start time throws from its own
    // fromJson(), which refuses the gazebo too.
    const Json *session = findMember(json, "activeRecordingSession");
    if (session && !session->is_null()) {
        if (!session->is_object())
            refuse("gazebo.activeRecordingSession");
        if (ActiveRecordingSession::isRecognised(*session))
            gazebo.activeRecordingSession = ActiveRecordingSession::fromJson(*session);
        else
            report(diagnostics, QStringLiteral("event=model_unknown field=activeRecordingSession"));
    }

    const auto id = shortText(json, "id");
    if (!id)
        refuse("gazebo.id");
    gazebo.id = *id;
    const Json &chatId = json["chatId"];
    if (!chatId.is_null()) {
        if (!chatId.is_string())
            refuse("gazebo.chatId");
        gazebo.chatId = *text(&chatId);
    }
    // Runs once both fields are read, so one refusal text covers either of them.
    if (!isUuid(gazebo.id) || (gazebo.chatId && !isUuid(*gazebo.chatId)))
        refuse("gazebo UUID");

    const auto title = shortText(json, "title");
    if (!title)
        refuse("gazebo.title");
    gazebo.title = *title;
    const Json &description = json["description"];
    if (!description.is_null()) {
        // Unlike the title, the description may be empty; its limit of 500 also counts UTF-16 code
        // units.
        const auto descriptionText = text(&description);
        if (!descriptionText || descriptionText->size() > kMaxDescription)
            refuse("gazebo.description");
        gazebo.description = *descriptionText;
    }

    gazebo.position = integerIn(json, "position", 0, 10000, "gazebo.position");
    gazebo.maxParticipants = integerIn(json, "maxParticipants", 2, 500, "gazebo.maxParticipants");

    if (!json["expiresAt"].is_null())
        gazebo.expiresAt = timestamp(json, "expiresAt", "gazebo.expiresAt");
    gazebo.createdAt = timestamp(json, "createdAt", "gazebo.createdAt");
    gazebo.updatedAt = timestamp(json, "updatedAt", "gazebo.updatedAt");
    return gazebo;
}

Json Gazebo::toJson(bool includeActiveRecordingSession) const
{
    const auto textOrNull = [](const std::optional<QString> &value) {
        return value ? Json(toStd(*value)) : Json(nullptr);
    };
    Json json = Json::object();
    json["id"] = toStd(id);
    json["chatId"] = textOrNull(chatId);
    json["title"] = toStd(title);
    json["description"] = textOrNull(description);
    json["position"] = position;
    json["maxParticipants"] = maxParticipants;
    json["videoEnabled"] = videoEnabled;
    // Written only when true; fromJson() reads the missing key as false, so nothing is lost.
    if (screenSharingEnabled)
        json["screenSharingEnabled"] = true;
    json["recordingEnabled"] = recordingEnabled;
    json["recordingStateRevision"] = toStd(recordingStateRevision);
    // Without the flag the key is left out, and with it a missing session is written as null;
    // fromJson() reads both as no session.
    if (includeActiveRecordingSession)
        json["activeRecordingSession"] =
            activeRecordingSession ? activeRecordingSession->toJson() : Json(nullptr);
    json["accessType"] = toStd(toName(accessType));
    json["kind"] = toStd(toName(kind));
    json["status"] = toStd(toName(status));
    json["expiresAt"] = expiresAt ? Json(toStd(formatIso8601(*expiresAt))) : Json(nullptr);
    json["createdAt"] = toStd(formatIso8601(createdAt));
    json["updatedAt"] = toStd(formatIso8601(updatedAt));
    return json;
}

// Leaves the object itself untouched and does not run isRevision() on the new revision; passing no
// session clears the old one.
Gazebo Gazebo::withRecordingState(std::optional<ActiveRecordingSession> session,
                                  const QString &revision) const
{
    Gazebo copy = *this;
    copy.activeRecordingSession = std::move(session);
    copy.recordingStateRevision = revision;
    return copy;
}

// Sorts by position, then by title without regard to case, then by identifier. "Alpha" and "alpha"
// at the same position tie on the title, so the id settles the order, and 0 comes back only when
// the ids are equal too.
int Gazebo::compare(const Gazebo &a, const Gazebo &b)
{
    if (a.position != b.position)
        return a.position < b.position ? -1 : 1;
    if (const int byTitle = QString::compare(a.title.toLower(), b.title.toLower()))
        return byTitle;
    return QString::compare(a.id, b.id);
}

} // namespace quillora
