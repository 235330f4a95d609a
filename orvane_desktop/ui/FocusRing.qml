pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// The ring around the control that has keyboard focus, drawn just outside the control's shape.
Rectangle {
    property real ringRadius: 0
    property real offset: 3
    anchors.fill: parent
    anchors.margins: -offset
    radius: ringRadius + offset
    color: "transparent"
    border.width: 2
    border.color: AppTheme.focusRing
}
