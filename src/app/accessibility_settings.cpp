/*
 * Applies the current motion and screen reader state to the kit and the toasts, then repeats it on
 * each change signal.
 */
#include "app/accessibility_settings.h"

#include "core/platform/platform_motion.h"
#include "core/platform/platform_screen_reader.h"
#include "ui/kit/qml_types/ui_kit.h"
#include "ui/kit/toast_host.h"

namespace quillora {

void followAccessibilitySettings(PlatformMotion &motion, PlatformScreenReader &screenReader,
                                 UiKit &kit, ToastHost &toasts)
{
    const auto followMotion = [&kit, &toasts](bool disabled) {
        kit.setDisableAnimations(disabled);
        toasts.setDisableAnimations(disabled);
    };
    followMotion(motion.animationsDisabled());
    // The kit is the context object, so the connection ends with it. The toasts are captured by
    // reference and must live as long as the kit.
    QObject::connect(&motion, &PlatformMotion::changed, &kit, followMotion);
    toasts.setAccessibleNavigation(screenReader.screenReaderOn());
    QObject::connect(&screenReader, &PlatformScreenReader::changed, &toasts,
                     [&toasts](bool on) { toasts.setAccessibleNavigation(on); });
}

} // namespace quillora
