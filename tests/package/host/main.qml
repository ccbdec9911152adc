import QtQml 2.15
import Trellan.Oriscope 1.0

// Lists the captures of the folder it is given and opens the first once every one has its metadata.
QtObject {
    id: picker

    property OpenFilePresenter dialog: OpenFilePresenter {}
    property string folder
    property bool opened: false

    function browse(path) {
        folder = path
        dialog.directoryList.addDirectory(path)
    }

    // The dialog also shows the launcher's capture folder: find the one asked for.
    function browsed() {
        var folders = dialog.directoryList
        for (var i = 0; i < folders.count; ++i) {
            if (folders.getItem(i).path === folder)
                return folders.getItem(i).fileList
        }
        return null
    }

    function settled(files) {
        for (var i = 0; i < files.count; ++i) {
            var file = files.getItem(i)
            if (!file.isInitialized && file.format !== FilePresenter.Unknown)
                return false
        }
        return files.count > 0
    }

    property Timer poll: Timer {
        interval: 50
        repeat: true
        running: picker.folder !== "" && !picker.opened
        onTriggered: {
            var files = picker.browsed()
            if (dialog.directoryList.isLoading || files === null || !picker.settled(files))
                return
            for (var i = 0; i < files.count; ++i)
                console.log("capture", files.getItem(i).fileName, files.getItem(i).formattedApiName)
            picker.opened = true
            files.getItem(0).openFile()
        }
    }
}
