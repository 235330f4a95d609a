pragma ComponentBehavior: Bound
import QtQuick

// Makes an item from `sourceComponent` while `active`, and lets it go when either changes: a
// Loader for the inline components of the app's QML files, which are bound to the file they are
// declared in (they read its ids). Qt 6.4's own Loader makes its item in a context of its own,
// which a bound component refuses ("Cannot instantiate bound component outside its creation
// context"); this makes it with the component's createObject, in the context it belongs to.
//
// Sizing as a Loader's: with `fills` (the default) the item takes this item's size (anchor or size
// this one); without, this one takes the item's size (to be centred or placed by its size). A
// Window made here is not sized. Like a Loader, this is a focus scope.
FocusScope {
    id: host
    property Component sourceComponent
    property bool active: true
    property bool fills: true
    // Set on the item as it is made, before it completes (a Window's `transientParent`, say, which
    // must be right before the window is first shown).
    property var initialProperties: ({})
    // The item made, null while none is.
    readonly property QtObject item: made
    // Emitted once each new item is complete (as a Loader's `loaded`).
    signal loaded()

    property QtObject made: null
    property bool completed: false

    implicitWidth: !fills && made && made instanceof Item ? (made as Item).width : 0
    implicitHeight: !fills && made && made instanceof Item ? (made as Item).height : 0

    function rebuild() {
        if (made) {
            const old = made
            made = null
            if (old instanceof Item)
                (old as Item).visible = false
            old.destroy()
        }
        if (!completed || !active || !sourceComponent)
            return
        const next = sourceComponent.createObject(host, initialProperties)
        if (!next) {
            console.warn("BoundLoader: could not make the item:", sourceComponent.errorString())
            return
        }
        if (fills && next instanceof Item)
            (next as Item).anchors.fill = host
        made = next
        loaded()
    }

    onActiveChanged: rebuild()
    onSourceComponentChanged: rebuild()
    Component.onCompleted: {
        completed = true
        rebuild()
    }
}
