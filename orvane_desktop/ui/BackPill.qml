pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// "Back" with a back arrow on a translucent pill, for screens over video.
LabelButton {
    objectName: "backPill"
    glyph: "arrow_back"
    text: "Back"
    implicitHeight: 36
    sidePadding: 13
    fill: AppTheme.veilMedium
    hoverFill: AppTheme.veilStrong
}
