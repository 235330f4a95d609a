#include "features/player/live_rewind.h"

#include <algorithm>
#include <iterator>

namespace orvane {

void LiveRewind::reset() { *this = LiveRewind(); }

void LiveRewind::carryOver()
{
    LiveRewind next;
    next.lag_ = lag();
    next.learned_ = true;
    std::copy(std::begin(steps_), std::end(steps_), std::begin(next.steps_));
    next.stepCount_ = stepCount_;
    next.learning_ = false;
    *this = next;
}

void LiveRewind::observe(const VideoValue &value, Ms now)
{
    position_ = value.position;
    if (!value.window) {
        window_.reset();
        return;
    }
    const bool arrived = !window_ || value.window->second != window_->second;
    if (window_ && arrived) {
        const Ms step = value.window->second - window_->second;
        // Steps of a segment, not the parts of one (whole seconds) or a catch-up after a stall.
        if (step >= Ms(1000) && step <= Ms(20000))
            steps_[stepCount_++ % std::size(steps_)] = step;
    }
    window_ = value.window;
    if (arrived)
        newestSince_ = now;
    if (!firstPosition_)
        firstPosition_ = position_;
    // Following live from the start, at an arrival the picture is as far behind the newest moment
    // as it gets. Later arrivals are not used: after a stall the distance is the stall's too.
    if (learning_ && position_ - *firstPosition_ > learnFor) {
        learning_ = false;
        learned_ = true;
    }
    if (learning_ && arrived && value.initialized) {
        lag_ = std::max(lag_, window_->second - position_);
        ++arrivals_;
    }
}

LiveRewind::Ms LiveRewind::segment() const
{
    const int n = std::min<int>(stepCount_, int(std::size(steps_)));
    if (n == 0)
        return Ms(6000);
    decltype(steps_) sorted{};
    std::copy(steps_, steps_ + n, sorted);
    std::sort(sorted, sorted + n);
    return sorted[n / 2];
}

LiveRewind::Ms LiveRewind::edge(Ms now) const
{
    if (!window_)
        return position_;
    const Ms lagged = lag();
    const Ms moved = std::clamp(now - newestSince_, Ms{0}, lagged);
    return std::max(window_->first, window_->second - lagged + moved);
}

LiveRewind::Ms LiveRewind::behind(Ms now) const
{
    if (!window_)
        return Ms{0};
    return std::max(Ms{0}, edge(now) - position_);
}

LiveRewind::Ms LiveRewind::clamp(Ms target, Ms now) const
{
    if (!window_)
        return target;
    return std::clamp(target, window_->first, std::max(window_->first, edge(now)));
}

} // namespace orvane
