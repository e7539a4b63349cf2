/*
 * Reads a page of the change feed in three steps: the top-level members, the rules that tie a
 * reset page's members together, then the events. The first broken rule ends the read, with
 * GazeboReplyShapeException for the page itself and a plain FormatException for a bad event.
 * Events are copied as raw JSON, and their contents are not examined here.
 */
#include "features/gazebos/domain/gazebo_sync_page.h"

#include "core/json/json.h"
#include "features/gazebos/domain/gazebo_reading.h"
#include "features/gazebos/domain/gazebo_reply_shape_exception.h"

namespace quillora {

namespace {

// It must not return: the code after each check dereferences the value just tested and relies on
// control having stopped here.
[[noreturn]] void incomplete(const char *member)
{
    throw GazeboReplyShapeException(QStringLiteral("gazebo sync reply: %1")
                                        .arg(QLatin1StringView(member)));
}

bool isResetReason(const QString &reason)
{
    return reason == QLatin1String("cursor_expired")
        || reason == QLatin1String("retention_exceeded")
        || reason == QLatin1String("stream_reset");
}

} // namespace

GazeboSyncPage GazeboSyncPage::fromJson(const Json &json)
{
    using namespace gazebo_reading;
    // A missing or non-integer version reads as an empty optional, which is unequal to 1, so one
    // comparison covers absence, wrong type and wrong number.
    if (exactInteger(findMember(json, "schemaVersion")) != 1)
        incomplete("schemaVersion");
    const Json *resetRequired = findMember(json, "resetRequired");
    if (!resetRequired || !resetRequired->is_boolean())
        incomplete("resetRequired");
    const Json *hasMore = findMember(json, "hasMore");
    if (!hasMore || !hasMore->is_boolean())
        incomplete("hasMore");
    const auto nextCursor = text(findMember(json, "nextCursor"));
    if (!nextCursor || nextCursor->isEmpty())
        incomplete("nextCursor");
    const auto sequence = exactInteger(findMember(json, "sequence"));
    if (!sequence || *sequence < 0)
        incomplete("sequence");
    // Required and range-checked, but not stored in the page.
    const auto retention = exactInteger(findMember(json, "retentionWindowSeconds"));
    if (!retention || *retention < 1)
        incomplete("retentionWindowSeconds");
    const Json *events = findMember(json, "events");
    if (!events || !events->is_array())
        incomplete("events");

    GazeboSyncPage page;
    page.resetRequired = resetRequired->get<bool>();
    page.hasMore = hasMore->get<bool>();
    page.nextCursor = *nextCursor;
    page.sequence = *sequence;
    const Json *reason = findMember(json, "resetReason");
    if (page.resetRequired) {
        const auto reasonText = text(reason);
        if (!reasonText || !isResetReason(*reasonText))
            incomplete("resetReason");
        // A reset page with reason "cursor_expired", an empty array and hasMore false passes. With
        // hasMore true it is refused under the name "events", even though the array is empty.
        if (!events->empty() || page.hasMore)
            incomplete("events");
        page.resetReason = *reasonText;
    } else if (reason && !reason->is_null()) {
        // An explicit null counts as no reason; any other value, even an empty string, is refused
        // on a page without a reset.
        incomplete("resetReason");
    }

    page.events.reserve(events->size());
    for (const Json &event : *events) {
        if (!event.is_object())
            throw FormatException("object expected");
        page.events.push_back(event);
    }
    return page;
}

} // namespace quillora
