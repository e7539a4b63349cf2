import QtQuick
import Quillora

// The threads section's order switch (key "threads-order"): a 40 px bar with 12 px corners,
// inset 12 px left and right and 8 px below, holding "Сначала новые" and "По группам" at equal
// widths ("threads-order-recent", "threads-order-groups"). The chosen one sits on a tile (8 px
// corners, 4 px margin) that slides over in 120 ms; the other is a button that chooses it.
Item {
    id: root
    property bool byGroup: false
    signal chosen(bool byGroup)

    objectName: "threads-order"
    height: 48

    Rectangle {
        id: bar
        x: 12
        width: root.width - 24
        height: 40
        radius: 12
        color: Theme.colors.insetSurface

        Rectangle {
            objectName: "threads-order-tile"
            x: 4 + (root.byGroup ? bar.width / 2 : 0)
            y: 4
            width: bar.width / 2 - 8
            height: 32
            radius: 8
            color: Theme.colors.cardSurface
            Behavior on x {
                NumberAnimation {
                    duration: 120
                    easing.type: Easing.Bezier
                    easing.bezierCurve: Theme.curves.easeOut
                }
            }
        }
        Row {
            anchors.fill: parent
            Repeater {
                model: [{ name: "recent", label: "Сначала новые", value: false },
                        { name: "groups", label: "По группам", value: true }]
                delegate: AppButton {
                    id: option
                    required property var modelData
                    readonly property bool selected: modelData.value === root.byGroup
                    objectName: "threads-order-" + modelData.name
                    width: bar.width / 2
                    height: bar.height
                    hoverEnabled: true
                    focusPolicy: selected ? Qt.NoFocus : Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.label
                    Accessible.checkable: true
                    Accessible.checked: selected
                    Keys.onReturnPressed: option.choose()
                    Keys.onEnterPressed: option.choose()
                    onClicked: option.choose()
                    function choose() {
                        // The chosen option is not a button.
                        if (!selected)
                            root.chosen(modelData.value)
                    }
                    background: FocusRing { shown: option.visualFocus; controlRadius: 8 }
                    contentItem: AppText {
                        text: option.modelData.label
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 13
                        font.weight: option.selected ? Font.DemiBold : Font.Normal
                        lineHeight: 18
                        color: option.selected ? Theme.colors.textPrimary : Theme.colors.textTertiary
                    }
                }
            }
        }
    }
}
