import QtQuick
import Quillora

// The settings overview header's still mesh of dots on AppProfileHeaderTokens.base, with
// `content` drawn over it.
ProfileMeshField {
    id: root
    default property alias content: body.data

    base: Theme.profileHeader.base
    clip: true

    Item {
        id: body
        anchors.fill: parent
    }
}
