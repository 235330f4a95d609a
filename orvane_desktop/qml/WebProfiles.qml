pragma Singleton
import QtQuick
import QtWebEngine

// The one profile of the app's web views: off the record, so nothing a page stores is written to
// disk. One profile for all pages keeps the web engine from growing with every page opened.
QtObject {
    readonly property WebEngineProfile shared: WebEngineProfile {
        offTheRecord: true
        onDownloadRequested: (download) => download.cancel()
    }
}
