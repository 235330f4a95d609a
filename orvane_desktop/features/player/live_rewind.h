#pragma once

#include "features/player/mpv/video_player.h"

#include <algorithm>
#include <chrono>
#include <optional>

namespace orvane {

// Where a live stream's picture stands in its rewind window, and where the live edge is.
//
// The player reports the window as the range of the stream's clock it holds, from the oldest moment
// kept to the newest received. The live edge is not the newest moment: a player at live plays some
// segments behind what it has received (where it started in the playlist, and what it reads ahead).
// That lag is learned in the first seconds after the stream opens, while it follows live by itself
// (the largest distance between the newest moment and the picture when a segment arrives); between
// arrivals the edge moves on with the wall clock. How far behind the viewer is, is the edge less the
// picture.
class LiveRewind
{
public:
    using Ms = std::chrono::milliseconds;
    // The picture counts as at the live edge within this distance of it: the edge is known to about
    // a second (the window is reported in whole seconds, segments arrive when the server has them).
    static constexpr Ms edgeSlack{3000};
    // How far back a viewer may be: what the window is sized for (30 minutes at the 720p bitrate).
    static constexpr Ms longest{30 * 60 * 1000};
    // The lag is learned over this much of the stream's start.
    static constexpr Ms learnFor{12000};

    // A new stream: nothing kept, nothing learned.
    void reset();
    // The same stream from another player (another quality, another server, a retry) that may not
    // start at the edge: the window is its own, the lag and the segment length are carried over.
    void carryOver();
    // A report of the player, at `now` on a steady clock.
    void observe(const VideoValue &value, Ms now);
    // The viewer moved the picture (paused, or seeked): the lag is no longer learned.
    void leaveEdge() { learning_ = false; }

    // Whether there is a window to move in.
    bool available() const { return window_.has_value(); }
    Ms start() const { return window_ ? window_->first : Ms{0}; }
    Ms newest() const { return window_ ? window_->second : Ms{0}; }
    // The lag behind the newest moment. When the viewer paused or moved before three segments had
    // arrived (the player reads the three it starts behind first), no less than those three, once
    // the segments' length is known.
    Ms lag() const { return learned_ || learning_ || arrivals_ >= 3 || stepCount_ == 0 ? lag_ : std::max(lag_, 3 * segment()); }
    Ms position() const { return position_; }
    // How long since the newest moment last moved on.
    Ms sinceArrival(Ms now) const { return now - newestSince_; }
    // The length of a segment: the median of the steps in which the newest moment moved on lately
    // (6 s until seen).
    Ms segment() const;
    // The live edge on the stream's clock, at `now`.
    Ms edge(Ms now) const;
    // How far the picture is behind the edge (zero at or past it).
    Ms behind(Ms now) const;
    bool atEdge(Ms now) const { return behind(now) < edgeSlack; }
    // A seek target kept inside the window: not before its start, not past the edge.
    Ms clamp(Ms target, Ms now) const;

private:
    std::optional<std::pair<Ms, Ms>> window_;
    Ms position_{0};
    std::optional<Ms> firstPosition_;
    Ms newestSince_{0}; // when the newest moment last moved on
    Ms lag_{0};
    bool learning_ = true;
    bool learned_ = false;
    int arrivals_ = 0; // seen while learning
    Ms steps_[7]{};
    int stepCount_ = 0;
};

} // namespace orvane
