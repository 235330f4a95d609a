#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

namespace orvane {

// The carousel's rules that need no screen.
namespace promo_rules {
// A slide picture's address: a cover starting with "http" as it is; otherwise under the trimmed
// assets base with one leading slash of the cover dropped; without a base the cover unchanged.
QString coverUrl(const std::optional<QString> &cover, const std::optional<QString> &assetsUrl);
// The slide a manual step lands on, wrapping both ways; none with fewer than two slides.
std::optional<int> stepTarget(int current, int delta, int count);
// The headline's type size: 46 for up to 24 characters (trimmed), 38 from 25 on.
int heroTitleSize(const QString &title);
} // namespace promo_rules

// The carousel's paging state: the slide in view, the 6 s auto-advance while two or more slides are
// shown, the arrows' steps, and what follows a change in the number of slides. It asks the view to
// animate (`animateRequested`) and learns which page is in view from it (`pageShown`).
class PromoCarouselState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    // Whether the carousel is on screen; ticks while it is not do nothing.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    // Whether the view can animate yet; ticks and steps before that do nothing.
    Q_PROPERTY(bool attached READ attached WRITE setAttached NOTIFY attachedChanged)
    Q_PROPERTY(bool autoAdvancing READ autoAdvancing NOTIFY autoAdvancingChanged)
public:
    static constexpr std::chrono::milliseconds advancePeriod{6000};
    static constexpr int advanceDurationMs = 320;
    static constexpr int stepDurationMs = 220;

    explicit PromoCarouselState(QObject *parent = nullptr);

    int count() const { return count_; }
    // A list of the same length changes nothing; another length clamps the index and restarts the
    // auto-advance.
    void setCount(int count);
    int currentIndex() const { return currentIndex_; }
    bool shown() const { return shown_; }
    void setShown(bool shown);
    bool attached() const { return attached_; }
    void setAttached(bool attached);
    bool autoAdvancing() const { return timer_.isActive(); }

    // The arrows: −1 left, +1 right. The auto-advance keeps its phase.
    Q_INVOKABLE void move(int delta);
    // The view reports the page now in view (during an animation or a drag).
    Q_INVOKABLE void pageShown(int index);

    // For tests: the auto-advance period, and one tick now.
    void setAdvancePeriod(std::chrono::milliseconds period);
    void tick();

Q_SIGNALS:
    void countChanged();
    void currentIndexChanged();
    void shownChanged();
    void attachedChanged();
    void autoAdvancingChanged();
    void animateRequested(int page, int durationMs);

private:
    void startTimer();

    QTimer timer_;
    int count_ = 0;
    int currentIndex_ = 0;
    bool shown_ = false;
    bool attached_ = false;
};

} // namespace orvane
