pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Orvane

// A thin track with a filled part up to the value, an optional buffered part, and a round handle. A
// press or a drag sets the value where the pointer is (the whole width maps onto from…to) and emits
// `moved`; with keyboard focus the arrow keys step it.
T.Slider {
    id: control
    property real buffered: 0
    property bool showsBuffered: false
    property color fillColor: AppTheme.accent
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    padding: 0
    live: true
    implicitHeight: 20
    Accessible.role: Accessible.Slider
    readonly property real bufferedFraction: to > from ? Math.max(0, Math.min(1, (buffered - from) / (to - from))) : 0
    background: Item {
        Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width; height: 4; radius: 2; color: AppTheme.veilStrong }
        Rectangle {
            visible: control.showsBuffered
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width * control.bufferedFraction
            height: 4; radius: 2
            color: AppTheme.bufferedTrack
        }
        Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width * control.visualPosition; height: 4; radius: 2; color: control.fillColor }
    }
    // A handle of no width, so that a press maps straight onto the track; the dot is drawn around it.
    handle: Item {
        x: control.leftPadding + control.visualPosition * control.availableWidth
        y: control.topPadding + control.availableHeight / 2
        Rectangle {
            x: -6; y: -6
            width: 12; height: 12; radius: 6
            color: AppTheme.text
            FocusRing { ringRadius: 6; visible: control.visualFocus }
        }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
