pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// A rounded pill with a glyph and a label: accent-filled, or outlined.
LabelButton {
    property bool outlined: false
    fill: outlined ? "transparent" : AppTheme.accent
    hoverFill: outlined ? AppTheme.veil : Qt.lighter(AppTheme.accent, 1.15)
    borderColor: outlined ? AppTheme.outlineBright : "transparent"
}
