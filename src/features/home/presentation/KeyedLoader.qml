import QtQuick

// A Loader whose item belongs to one key: a new key gives a fresh item (and, with it, fresh
// models), an empty key none. The same key keeps the item however often bindings re-run.
Loader {
    id: root
    property string key: ""
    property Component component: null

    function refresh() {
        sourceComponent = null
        if (key !== "" && component !== null)
            sourceComponent = component
    }

    onKeyChanged: refresh()
    onComponentChanged: refresh()
    Component.onCompleted: refresh()
}
