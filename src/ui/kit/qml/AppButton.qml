import QtQuick
import QtQuick.Templates as T
import Quillora

// The base of every button the kit and the screens build on the button template. The template's
// own accessible press action emits no click, so a screen reader's press runs here what a click
// runs (the `clicked` signal), and only while the button is enabled: a press on an inert button
// does nothing, as a click on it does. A button that is not enabled is also reported disabled to
// screen readers (AccessibleEnabledState). Pointer and keys are the template's, unchanged.
//
//     AppButton { Accessible.role: Accessible.Button; Accessible.name: "Назад"; onClicked: ... }
T.AbstractButton {
    id: control

    AccessibleEnabledState.reported: true
    Accessible.onPressAction: if (control.enabled) control.clicked()
}
