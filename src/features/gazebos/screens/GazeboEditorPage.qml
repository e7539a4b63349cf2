import QtQuick
import Quillora

// The gazebo editor as a page (a window narrower than 600): the navigation bar with the
// heading, "Назад" (disabled while saving) and the pill "Сохранить" (a small progress indicator
// while saving), over the scrolling form with margins of 12 (32 at the bottom).
Rectangle {
    id: page
    property GazeboEditorModel model: null

    objectName: "gazebo-editor-page"
    color: Theme.colors.background
    implicitWidth: 480
    implicitHeight: 800
    Accessible.role: Accessible.Pane
    Accessible.name: model ? model.heading : ""

    Keys.onEscapePressed: (event) => {
        event.accepted = true
        if (page.model) page.model.cancel()
    }

    AppNavBarLayer {
        id: layer
        anchors.fill: parent
        bar: AppNavBar {
            title: page.model ? page.model.heading : ""
            alignLeading: true
            leading: backButton
            // The pill is wider than an action square: it keeps its own width.
            trailing: saveButton
        }
        body: AppScrollbar {
            topPadding: layer.bar.extent
            Flickable {
                id: flick
                anchors.fill: parent
                contentWidth: width
                contentHeight: form.height + layer.bar.extent + 12 + 32
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                GazeboEditorForm {
                    id: form
                    x: 12
                    y: layer.bar.extent + 12
                    width: flick.width - 24
                    model: page.model
                }
            }
        }
    }

    Component {
        id: backButton
        CircleButton {
            objectName: "gazebo-editor-back"
            size: 40
            tooltip: "Назад"
            glyph: 0xE048
            hasAction: page.model ? !page.model.saving : false
            onClicked: page.model.cancel()
        }
    }
    Component {
        id: saveButton
        Rectangle {
            objectName: "gazebo-editor-save"
            implicitWidth: Math.max(96, saveText.implicitWidth + 32)
            implicitHeight: 36
            radius: 18
            color: Theme.colors.accent
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: "Сохранить"
            Accessible.onPressAction: if (page.model && !page.model.saving) page.model.save()
            Keys.onReturnPressed: page.model.save()
            Keys.onEnterPressed: page.model.save()
            FocusRing { shown: parent.activeFocus; controlRadius: 18 }
            AppText {
                id: saveText
                anchors.centerIn: parent
                visible: !(page.model && page.model.saving)
                text: "Сохранить"
                font.weight: Font.DemiBold
                color: Theme.colors.onAccent
            }
            ProgressSpinner {
                anchors.centerIn: parent
                visible: page.model ? page.model.saving : false
                width: 18
                height: 18
            }
            TapHandler { onTapped: if (page.model && !page.model.saving) page.model.save() }
        }
    }
}
