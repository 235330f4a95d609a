#pragma once

#include <QString>

namespace orvane {

// The private folder a live stream's rewind window is kept in on disk (the player's demuxer cache):
// `<user cache>/rewind/<pid>-<n>`, made 0700 inside a 0700 `rewind` folder, so that only the user can
// read what was watched, and removed with everything in it when the player lets go of it. A folder
// left by an app that died is removed by `sweep()` at the next start: the process id in its name no
// longer runs, or the lock its process held on it for as long as it used it is free (a process id is
// reused, after a restart of the machine above all).
class RewindCache
{
public:
    // Makes a fresh folder under `root` (by default the user's cache folder). Not valid when it could
    // not be made private (a `root` that is a symbolic link or someone else's, a full disk): the
    // stream then plays without a window.
    explicit RewindCache(const QString &root = defaultRoot());
    ~RewindCache();
    RewindCache(const RewindCache &) = delete;
    RewindCache &operator=(const RewindCache &) = delete;

    bool isValid() const { return !path_.isEmpty(); }
    QString path() const { return path_; }

    // `<user cache>/rewind`.
    static QString defaultRoot();
    // Removes the folders under `root` whose process no longer holds them; answers how many went.
    static int sweep(const QString &root = defaultRoot());
    // The lock file in each folder, held while the folder is in use.
    static constexpr const char *lockName = ".lock";

private:
    QString path_;
    int lock_ = -1;
};

} // namespace orvane
