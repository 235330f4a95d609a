pragma Singleton
import QtQuick
import QtWebEngine
import Orvane

// The one profile of the app's web views: off the record, so nothing a page stores is written to
// disk. One profile for all pages keeps the web engine from growing with every page opened.
// The profile carries the user agent of every view that uses it, so each view puts its own in place
// before it loads (web screens are shown one at a time); a view that names none gets the engine's
// own, taken before any view changed it (an empty agent would be sent empty).
QtObject {
    readonly property WebEngineProfile shared: WebEngineProfile {
        offTheRecord: true
        onDownloadRequested: (download) => download.cancel()
    }
    // Read once: a binding would follow the views' own agents.
    property string engineUserAgent
    Component.onCompleted: engineUserAgent = shared.httpUserAgent
}
