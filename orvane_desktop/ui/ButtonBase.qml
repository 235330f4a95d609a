pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Orvane

// What every clickable control shares: hover, a pointing cursor, keyboard focus by Tab (a click does
// not take it, so screens with keys of their own keep them), Space or Enter to press, a focus ring,
// and its text as the accessible name. Containers that move a current item with the arrow keys set
// `current` to show the ring on that item.
T.AbstractButton {
    id: control
    // The corner radius the focus ring follows.
    property real ringRadius: Math.min(width, height) / 2
    // How far outside the control the ring sits (0: on its edge, for controls inside clipped lists).
    property real ringOffset: 3
    property bool current: false
    // The pointer over the control while it is enabled (a tile that cannot be used now shows the
    // not-allowed one).
    property int hoverCursor: Qt.PointingHandCursor
    readonly property bool ringShown: visualFocus || current
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    padding: 0
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: control.clicked()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    HoverHandler { cursorShape: control.enabled ? control.hoverCursor : Qt.ArrowCursor }
    FocusRing { z: 10; ringRadius: control.ringRadius; offset: control.ringOffset; visible: control.ringShown }
}
