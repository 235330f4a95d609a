pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Orvane

// The multi-view screen: one stream fills the window, two side by side, three or four in a 2×2 grid.
// Keys 1–4 give a tile the sound; Esc leaves (the streams stop).
FocusScope {
    id: screen
    objectName: "multiViewPage"
    required property MultiViewPageController controller
    required property Navigator navigator
    focus: true

    Component.onCompleted: {
        forceActiveFocus()
        controller.start()
    }
    Component.onDestruction: controller.close()
    Keys.onPressed: (event) => {
        if (!event.isAutoRepeat && screen.controller.handleKey(event.key))
            event.accepted = true
    }
    Connections {
        target: screen.controller
        function onLeaveRequested() {
            if (screen.StackView.view && screen.StackView.index === screen.StackView.view.depth - 1)
                screen.navigator.pop()
        }
    }
    // The grid takes the keys back when it is shown again (after a tile shown alone).
    StackView.onActivated: forceActiveFocus()

    Rectangle { anchors.fill: parent; color: AppTheme.videoBackdrop }

    readonly property int count: controller.count
    readonly property int columns: count <= 1 ? 1 : 2
    readonly property int rows: count <= 2 ? 1 : 2
    readonly property real gap: 4
    readonly property real tileWidth: (width - (columns - 1) * gap) / columns
    readonly property real tileHeight: (height - (rows - 1) * gap) / rows
    // What each tile plays fits the picture's size in it, in device pixels (a 16:9 picture fitted in
    // the tile: two tiles side by side are tall, their pictures are not).
    function reportSize() {
        if (tileWidth > 0 && tileHeight > 0)
            controller.setTileSize(Math.round(tileWidth * Screen.devicePixelRatio),
                                   Math.round(Math.min(tileHeight, tileWidth * 9 / 16) * Screen.devicePixelRatio))
    }
    onTileWidthChanged: reportSize()
    onTileHeightChanged: reportSize()

    Repeater {
        model: screen.controller.count
        delegate: MultiViewTile {
            id: tile
            required property int index
            objectName: "multiViewTile" + (index + 1)
            controller: screen.controller.tile(index)
            number: index + 1
            hasSound: screen.controller.soundIndex === index
            x: (index % screen.columns) * (screen.tileWidth + screen.gap)
            y: Math.floor(index / screen.columns) * (screen.tileHeight + screen.gap)
            width: screen.tileWidth
            height: screen.tileHeight
            onSoundWanted: screen.controller.chooseSound(tile.index)
            onAloneWanted: screen.controller.openAlone(tile.index, Math.round(screen.height * Screen.devicePixelRatio))
            onRemoveWanted: screen.controller.remove(tile.index)
        }
    }

    BackPill {
        objectName: "multiViewBack"
        x: 16
        y: 16
        onClicked: screen.controller.leave()
    }
}
