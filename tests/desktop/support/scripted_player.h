#pragma once

// A player whose value a test sets by hand: records seeks, volume and mute; plays and pauses at once.

#include "features/player/mpv/video_player.h"

#include <functional>

namespace orvane::test {

class ScriptedPlayerBase : public VideoPlayer
{
public:
    QList<std::chrono::milliseconds> seeks;
    int liveStart = 0; // segments back from the newest, as the page asked
    int volume = -1;
    bool muted = false;
    VideoValue v;

    void play() override
    {
        change([](VideoValue &x) { x.playing = true; });
    }
    void pause() override
    {
        change([](VideoValue &x) { x.playing = false; });
    }
    void seekTo(std::chrono::milliseconds p) override { seeks << p; }
    void setLiveStart(int segmentsBack) override { liveStart = segmentsBack; }
    void setVolume(int p) override { volume = p; }
    void setMuted(bool m) override { muted = m; }
    const VideoValue &value() const override { return v; }
    void change(const std::function<void(VideoValue &)> &f)
    {
        f(v);
        Q_EMIT valueChanged();
    }
};

} // namespace orvane::test
