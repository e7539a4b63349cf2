import QtQuick
import Quillora

// A person from another workspace invited into one group as a guest: the pill "Гость".
GroupMarkPill {
    objectName: "guest-mark"
    label: "Гость"
    Accessible.role: Accessible.StaticText
    Accessible.name: label
}
