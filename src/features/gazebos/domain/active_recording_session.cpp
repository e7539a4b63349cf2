/*
 * Reads and writes the JSON form of a running recording. Reading has two stages: isRecognised()
 * lets a caller drop an object with an unfamiliar status or availability without an exception, and
 * fromJson() then refuses one whose remaining parts are broken. Both share the same status test.
 */
#include "features/gazebos/domain/active_recording_session.h"

#include "core/json/json.h"
#include "features/gazebos/domain/gazebo_reading.h"

namespace quillora {

namespace {

const QString kRefused = QStringLiteral("gazebo.activeRecordingSession");

bool isKnownStatus(const std::optional<QString> &status)
{
    return status && (*status == QLatin1String("active") || *status == QLatin1String("grace"));
}

} // namespace

// Looks at the two enumerated texts only. An object with status "active", availability "ready" and
// an empty id passes here and is refused by fromJson().
bool ActiveRecordingSession::isRecognised(const Json &json)
{
    static const QLatin1String kAvailabilities[] = {
        QLatin1String("pending"), QLatin1String("ready"), QLatin1String("partial"),
        QLatin1String("failed"), QLatin1String("expired"),
    };
    if (!isKnownStatus(gazebo_reading::text(findMember(json, "status"))))
        return false;
    const auto availability = gazebo_reading::text(findMember(json, "availability"));
    if (!availability)
        return false;
    for (const auto &known : kAvailabilities) {
        if (*availability == known)
            return true;
    }
    return false;
}

ActiveRecordingSession ActiveRecordingSession::fromJson(const Json &json)
{
    using namespace gazebo_reading;
    const auto id = text(findMember(json, "id"));
    const auto status = text(findMember(json, "status"));
    const auto availability = text(findMember(json, "availability"));
    const auto startedAt = anyTime(findMember(json, "startedAt"));
    // Any availability text is accepted at this point; the list of known ones is applied in
    // isRecognised().
    if (!id || id->isEmpty() || !isKnownStatus(status) || !availability || !startedAt)
        throw FormatException(kRefused);
    return ActiveRecordingSession{*id, *status, *availability, *startedAt};
}

Json ActiveRecordingSession::toJson() const
{
    Json json = Json::object();
    json["id"] = toStd(id);
    json["status"] = toStd(status);
    json["availability"] = toStd(availability);
    json["startedAt"] = toStd(formatIso8601(startedAt));
    json["endedAt"] = nullptr;
    return json;
}

} // namespace quillora
