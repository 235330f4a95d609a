/*
 * Holds the page index and auto-advance timer of a carousel, while the view does the sliding.
 * Timer ticks and manual steps only emit animateRequested with a target page and duration. The
 * index moves when pageShown reports the page reached, or when setCount has to clamp it.
 */
#include "features/home/promo_carousel.h"

#include <algorithm>

namespace orvane {

namespace promo_rules {

QString coverUrl(const std::optional<QString> &cover, const std::optional<QString> &assetsUrl)
{
    const QString path = cover.value_or(QString()).trimmed();
    if (path.startsWith(QLatin1StringView("http")))
        return path;
    const QString base = assetsUrl.value_or(QString()).trimmed();
    if (base.isEmpty())
        return path;
    return base + QLatin1Char('/') + (path.startsWith(QLatin1Char('/')) ? path.mid(1) : path);
}

std::optional<int> stepTarget(int current, int delta, int count)
{
    if (count < 2)
        return std::nullopt;
    // The second modulo wraps backward steps, as C++ remainders keep the sign: page 0, delta -1,
    // count 3 gives -1, then 2, the last page.
    return ((current + delta) % count + count) % count;
}

int heroTitleSize(const QString &title) { return title.trimmed().size() <= 24 ? 46 : 38; }

} // namespace promo_rules

PromoCarouselState::PromoCarouselState(QObject *parent) : QObject(parent)
{
    timer_.setInterval(advancePeriod);
    connect(&timer_, &QTimer::timeout, this, &PromoCarouselState::tick);
}

void PromoCarouselState::setCount(int count)
{
    count = std::max(0, count);
    if (count == count_)
        return;
    count_ = count;
    // Zero is handled apart because std::clamp requires low <= high, and the upper bound would be
    // -1.
    const int clamped = count_ == 0 ? 0 : std::clamp(currentIndex_, 0, count_ - 1);
    if (clamped != currentIndex_) {
        currentIndex_ = clamped;
        Q_EMIT currentIndexChanged();
    }
    Q_EMIT countChanged();
    startTimer();
}

void PromoCarouselState::setShown(bool shown)
{
    if (shown == shown_)
        return;
    shown_ = shown;
    Q_EMIT shownChanged();
}

void PromoCarouselState::setAttached(bool attached)
{
    if (attached == attached_)
        return;
    attached_ = attached;
    Q_EMIT attachedChanged();
}

void PromoCarouselState::startTimer()
{
    const bool wasActive = timer_.isActive();
    // Stopping first gives the current page a full period after a count or period change.
    timer_.stop();
    if (count_ >= 2)
        timer_.start();
    if (wasActive != timer_.isActive())
        Q_EMIT autoAdvancingChanged();
}

void PromoCarouselState::setAdvancePeriod(std::chrono::milliseconds period)
{
    timer_.setInterval(period);
    startTimer();
}

void PromoCarouselState::tick()
{
    // The timer keeps running while hidden or detached; its ticks are just dropped.
    if (!shown_ || !attached_ || count_ < 2)
        return;
    Q_EMIT animateRequested((currentIndex_ + 1) % count_, advanceDurationMs);
}

void PromoCarouselState::move(int delta)
{
    if (!attached_)
        return;
    if (const auto target = promo_rules::stepTarget(currentIndex_, delta, count_))
        Q_EMIT animateRequested(*target, stepDurationMs);
}

void PromoCarouselState::pageShown(int index)
{
    // Late reports for pages since removed are ignored, so the index stays within the count.
    if (count_ == 0 || index < 0 || index >= count_ || index == currentIndex_)
        return;
    currentIndex_ = index;
    Q_EMIT currentIndexChanged();
}

} // namespace orvane
