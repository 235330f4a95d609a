pragma ComponentBehavior: Bound
import QtQuick
import Orvane

// Gives back what a closed screen or window leaves behind: the garbage in the script heap and the
// freed pages the allocator holds (a player leaves tens of MiB of them). Started when something
// closes; runs once things have settled.
Timer {
    required property OrvaneDesktopApp app
    interval: 600
    onTriggered: {
        gc()
        app.releaseMemory()
    }
}
