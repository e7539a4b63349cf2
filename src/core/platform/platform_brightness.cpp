/*
 * Maps Dark to "dark" and any other brightness to "light".
 */
#include "core/platform/platform_brightness.h"

namespace quillora {

QString toName(Brightness brightness)
{
    return brightness == Brightness::Dark ? QStringLiteral("dark") : QStringLiteral("light");
}

} // namespace quillora
