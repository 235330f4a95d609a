pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// The card grids' geometry: as many columns as the width inside the padding divided by (maximum tile
// width + gap), rounded up; the tiles of a row share what the gaps leave, at a fixed height. Place it
// 32 in from the left and `32 - gap` from the right: each cell carries one gap at its right.
// The grid is one stop of the Tab order: the arrow keys move the current card (it shows the focus
// ring) and Enter or Space opens it.
GridView {
    id: grid
    signal activated(int index)
    activeFocusOnTab: interactive
    keyNavigationEnabled: true
    // Rows that arrive after the model was set leave no current card; the keyboard starts at the first.
    onActiveFocusChanged: if (activeFocus && currentIndex < 0 && count > 0) currentIndex = 0
    Keys.onReturnPressed: if (currentIndex >= 0) activated(currentIndex)
    Keys.onEnterPressed: if (currentIndex >= 0) activated(currentIndex)
    Keys.onSpacePressed: if (currentIndex >= 0) activated(currentIndex)
    Accessible.role: Accessible.List
    property real maxTileWidth: 400
    property real tileHeight: 180
    property real gap: 16
    readonly property real innerWidth: width - gap
    readonly property int columns: Math.max(1, Math.ceil(innerWidth / (maxTileWidth + gap)))
    readonly property real tileWidth: cellWidth - gap

    cellWidth: width / columns
    cellHeight: tileHeight + gap
    bottomMargin: 40 - gap
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    reuseItems: true
    // Rows below the view are made ahead, spread over the frames before they scroll in.
    cacheBuffer: 2 * cellHeight
    ScrollBar.vertical: ScrollBar {}
    // A whole new list (another tab) is given to the cards already made, in place: back to its top,
    // with no current card unless the keyboard is in the grid.
    Connections {
        target: grid.model
        ignoreUnknownSignals: true
        function onReplaced() {
            grid.currentIndex = grid.activeFocus && grid.count > 0 ? 0 : -1
            grid.positionViewAtBeginning()
        }
    }
}
