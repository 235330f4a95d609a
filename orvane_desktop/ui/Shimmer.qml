pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// A placeholder bar or block: white at 7 % opacity, not animated.
Rectangle {
    color: AppTheme.veilSubtle
}
