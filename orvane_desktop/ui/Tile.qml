pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// A card or tile that opens something. Its look is its children; hover, keyboard focus, Space/Enter
// and the focus ring come from the button base, the ring following `radius`.
ButtonBase {
    property real radius: AppTheme.radiusCard
    ringRadius: radius
    ringOffset: 0
}
