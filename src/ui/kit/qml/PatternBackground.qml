import QtQuick
import Quillora

// The dotted background of whole screens, panes and headers, with `content` drawn over it:
// the brand pattern when `brand` is set (only the sign-in screen), otherwise the conversation
// pattern. Both follow the theme and stand still while the platform has animations off.
//
//     PatternBackground { anchors.fill: parent; ConversationTimeline { anchors.fill: parent } }
//
// The brand glow follows every pointer (hover, press, drag) anywhere over the area; the
// conversation grid answers the mouse hovering over it. Neither takes an event from the content.
PointerWatch {
    id: root
    default property alias content: body.data
    property bool brand: false
    readonly property Item field: fieldLoader.item
    // What a backdrop blur over this background captures: the field, clipped by itself, so the
    // capture draws it with the pipeline state (a scissor) the window draws it with.
    readonly property Item backdrop: fieldLoader

    observePresses: brand
    clip: true

    Loader {
        id: fieldLoader
        anchors.fill: parent
        sourceComponent: root.brand ? brandField : chatField
    }
    Item {
        id: body
        anchors.fill: parent
    }

    // On the root, so hover over content that takes hover itself still reaches the pattern.
    HoverHandler {
        id: hover
        onPointChanged: {
            if (!hovered)
                return
            if (root.brand)
                root.field.pointAt(point.position)
            else
                root.field.movePointer(point.position)
        }
        onHoveredChanged: {
            if (hovered)
                return
            if (root.brand)
                root.field.rest()
            else
                root.field.leave()
        }
    }
    onPointerPressed: (position) => { if (root.brand) root.field.pointAt(position) }
    onPointerMoved: (position) => { if (root.brand) root.field.pointAt(position) }
    onPointerReleased: if (root.brand) root.field.rest()
    onPointerCanceled: if (root.brand) root.field.rest()

    Component {
        id: brandField
        BrandDotField {
            // See `backdrop`.
            clip: true
            colors: Theme.colors
            reduceMotion: Kit.disableAnimations
        }
    }
    Component {
        id: chatField
        ChatDotField {
            clip: true
            tokens: Theme.chatBackground
            reduceMotion: Kit.disableAnimations
        }
    }
}
