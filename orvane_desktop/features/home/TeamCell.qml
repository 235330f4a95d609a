pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// A team on a match card: its logo (40) above its name, centred.
Column {
    id: cell
    property string name
    property string logo
    spacing: 8
    NetworkLogo { anchors.horizontalCenter: parent.horizontalCenter; size: 40; source: cell.logo }
    Text { textFormat: Text.PlainText; width: parent.width; horizontalAlignment: Text.AlignHCenter; text: cell.name; color: AppTheme.text; font.pixelSize: AppTheme.fontLabel; font.weight: Font.DemiBold; elide: Text.ElideRight }
}
