import QtQuick
import Quillora

// A GIF's body.
GifBody {
    property TimelineRowBase row: null
    values: row ? row.presentationView.values : RowPresentations.none.values
}
