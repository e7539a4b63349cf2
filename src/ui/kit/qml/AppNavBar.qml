import QtQuick
import Quillora

// The top bar of screens and panes: T + 58 high (T: the top inset), over a backdrop that blurs
// (sigma 4) what `backdropSource` draws beneath it and fades from the backdrop colour at the top
// to half its opacity at the bottom. Content inset 16 left and right: the leading control and
// 12 px, the title block (or, with `centerTitle`, a title centred over the whole bar), 12 px and
// the trailing control. Aligned controls sit centred in an A x A square (A = 40 on desktop)
// reaching 8 px into the side inset.
Item {
    id: bar
    property string title: ""
    property string subtitle: ""
    property Component leading: null
    property bool alignLeading: false
    property Component trailing: null
    property bool alignTrailing: false
    property color backdropColor: Theme.colors.background
    property bool centerTitle: false
    property Component titleWidget: null
    property Item backdropSource: null
    property real topInset: 0
    readonly property real extent: topInset + 58
    readonly property real actionExtent: Kit.navBarActionExtent
    readonly property bool hasSubtitle: subtitle.length > 0

    implicitWidth: 400
    height: extent

    Item {
        id: backdrop
        objectName: "app-nav-backdrop"
        anchors.fill: parent
        clip: true
        BackdropBlur {
            anchors.fill: parent
            source: bar.backdropSource
            sigma: 4
        }
        Rectangle {
            anchors.fill: parent
            readonly property var mask: Theme.topMask(bar.backdropColor)
            gradient: Gradient {
                GradientStop { position: 0.0; color: Theme.topMask(bar.backdropColor)[1] }
                GradientStop { position: 1.0; color: Theme.topMask(bar.backdropColor)[0] }
            }
        }
    }

    Item {
        id: row
        x: 16
        y: bar.topInset
        width: bar.width - 32
        height: 58

        Item {
            id: leadingSlot
            visible: bar.leading !== null
            width: visible ? (bar.alignLeading ? bar.actionExtent - 8 : leadingLoader.width) : 0
            height: parent.height
            Loader {
                id: leadingLoader
                sourceComponent: bar.leading
                anchors.verticalCenter: parent.verticalCenter
                x: bar.alignLeading ? -8 + (bar.actionExtent - width) / 2 : 0
            }
        }
        Item {
            id: trailingSlot
            visible: bar.trailing !== null
            anchors.right: parent.right
            width: visible ? (bar.alignTrailing ? bar.actionExtent - 8 : trailingLoader.width) : 0
            height: parent.height
            Loader {
                id: trailingLoader
                sourceComponent: bar.trailing
                anchors.verticalCenter: parent.verticalCenter
                x: bar.alignTrailing ? (bar.actionExtent - width) / 2 : 0
            }
        }
        Loader {
            id: inlineTitle
            active: !bar.centerTitle
            x: leadingSlot.visible ? leadingSlot.width + 12 : 0
            width: parent.width - x - (trailingSlot.visible ? trailingSlot.width + 12 : 0)
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: bar.titleWidget !== null ? bar.titleWidget : titleBlock
        }
    }
    Loader {
        active: bar.centerTitle
        enabled: false
        y: bar.topInset + (58 - height) / 2
        x: Math.round((bar.width - width) / 2)
        width: Math.max(0, bar.width - 2 * (16 + Math.max(leadingSlot.width, trailingSlot.width) + 12))
        sourceComponent: bar.titleWidget !== null ? bar.titleWidget : titleBlock
    }

    Component {
        id: titleBlock
        Column {
            AppText {
                width: parent.width
                text: bar.title
                textStyle: Theme.typography.navTitle
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: bar.centerTitle ? Text.AlignHCenter : Text.AlignLeft
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            AppText {
                width: parent.width
                visible: bar.hasSubtitle
                text: bar.subtitle
                textStyle: Theme.typography.navSubtitle
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: bar.centerTitle ? Text.AlignHCenter : Text.AlignLeft
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
