/*
 * Reads the reason for a camera failure out of its text by keyword, and translates a camera facing
 * into its request word or the opposite side, keeping no state.
 */
#include "features/attachments/data/camera_session.h"

namespace quillora {

CameraRefusal cameraRefusalFromText(const QString &text)
{
    const QString lower = text.toLower();
    const auto containsAny = [&lower](std::initializer_list<QLatin1StringView> words) {
        for (const auto word : words) {
            if (lower.contains(word))
                return true;
        }
        return false;
    };
    // Tested before the missing group, so a text that fits both wins here: "Permission denied: no
    // device" gives denied.
    if (containsAny({QLatin1StringView("notallowed"), QLatin1StringView("permission"),
                     QLatin1StringView("denied")}))
        return CameraRefusal::denied;
    if (containsAny({QLatin1StringView("notfound"), QLatin1StringView("no device"),
                     QLatin1StringView("notreadable")}))
        return CameraRefusal::missing;
    // An empty text ends here too.
    return CameraRefusal::failed;
}

QString facingMode(CameraFacing facing)
{
    return facing == CameraFacing::front ? QStringLiteral("user") : QStringLiteral("environment");
}

CameraFacing otherFacing(CameraFacing facing)
{
    return facing == CameraFacing::front ? CameraFacing::back : CameraFacing::front;
}

} // namespace quillora
