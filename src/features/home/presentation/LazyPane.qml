import QtQuick

// A pane of the home named by the address of its document instead of by its type, and made
// when it is first shown. A type written in the home's page is compiled with the page, and so is
// every type it uses: naming the panes by address keeps the page's first showing to what it
// shows (the rail, the list, the empty detail pane), and compiles a pane's documents when it is
// first opened. `initial` holds what the pane is made with; a value that changes later is bound
// through a Binding on `item`. An owner that prepares those values first sets `makeAtOnce` to
// false and calls `make` itself.
Loader {
    id: pane
    // The document's path in the application's module ("features/.../Pane.qml").
    property string document: ""
    property var initial: ({})
    property bool makeAtOnce: true

    function make(values) {
        setSource("qrc:/Quillora/" + document, values)
    }
    Component.onCompleted: if (makeAtOnce) make(initial)
}
