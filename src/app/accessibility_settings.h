#pragma once
// The platform's accessibility settings applied to a window's kit, now and at every switch:
// "reduce motion" stills the dotted patterns and the toasts' transitions; a screen reader
// (accessible navigation) keeps a toast with an action on screen until it is closed.

namespace quillora {

class PlatformMotion;
class PlatformScreenReader;
class ToastHost;
class UiKit;

void followAccessibilitySettings(PlatformMotion &motion, PlatformScreenReader &screenReader,
                                 UiKit &kit, ToastHost &toasts);

} // namespace quillora
