import QtQuick

// A loader for a part that a message may or may not show (its quote, its delivery mark, its
// sender's avatar, its thread chip): the part is made the first time it is `wanted` and then
// kept, hidden while the row's message has none. The list recycles its rows from message to
// message, so a plain loader would make the part again for every message that shows it and
// tear it down for every one that does not, each time inside a frame of the scroll. Whoever
// reads the kept item's size reads it only while the loader is visible.
Loader {
    property bool wanted: false
    property bool made: false
    active: wanted || made
    visible: wanted
    onLoaded: made = true
}
