/*
 * Turns one match record into what the detail screen shows, reading the time through the
 * replaceable clock so that live, upcoming and countdown values are worked out afresh on each
 * read. Opening the page starts a stream fetch, a one-shot timer for kick-off and, for an upcoming
 * match, a one-second ticker. A change to the streams, the loading state or the busy tiles ends in
 * `changed`, which rebuilds the tile model. Fetching and opening are coroutines that can outlive
 * the page, so both hold a guarded pointer and test it after waiting. Closing stops the timers and
 * makes a late stream answer go unused.
 */
#include "features/match/desktop_match_detail_page.h"

#include "core/desktop_services.h"
#include "core/local_dates.h"
#include "core/match_texts.h"
#include "features/dispatch/stream_dispatch.h"
#include "models/service_text.h"

#include <QTimeZone>

#include <array>

namespace orvane {

DesktopMatchDetailPage::DesktopMatchDetailPage(MatchModel match, DesktopServices *services, StreamDispatcher *dispatcher, QObject *parent)
    : QObject(parent), match_(std::move(match)), services_(services), dispatcher_(dispatcher)
{
    // The tiles follow every change of the page.
    connect(this, &DesktopMatchDetailPage::changed, this, [this] {
        // The key falls back from the link's id to its address, then to an empty text. Names count
        // from 1, while `opening_` holds positions from 0.
        QList<QVariantMap> rows;
        for (int i = 0; i < streams_.size(); ++i) {
            const LinkModel &link = streams_[i];
            rows << QVariantMap{{QStringLiteral("key"), link.id.value_or(link.url.value_or(QString()))},
                                {QStringLiteral("name"), tileName(link, i + 1)},
                                {QStringLiteral("glyph"), tileIcon(link)},
                                {QStringLiteral("opening"), opening_.contains(i)},
                                {QStringLiteral("multiView"), offersMultiView(link)}};
        }
        tileModel_.setRows(rows);
    });
    kickoffTimer_.setSingleShot(true);
    // Qt's default coarse timer may be off by 5% of its interval, which for a match two hours
    // ahead is six minutes.
    kickoffTimer_.setTimerType(Qt::PreciseTimer);
    connect(&kickoffTimer_, &QTimer::timeout, this, [this] {
        if (closed_)
            return;
        // The view reads the live state again first; the fetch then picks up links that may have
        // appeared by kick-off.
        Q_EMIT clockChanged();
        fetchStreams();
    });
    ticker_.setInterval(1000);
    connect(&ticker_, &QTimer::timeout, this, &DesktopMatchDetailPage::tick);
    if (services_ && services_->scores())
        connect(services_->scores(), &ScoreShield::changed, this, &DesktopMatchDetailPage::scoresChanged);
}

DesktopMatchDetailPage::~DesktopMatchDetailPage() { close(); }

void DesktopMatchDetailPage::start()
{
    // The fetch runs up to its first wait before this call returns, so the loading state is
    // already set when the timers are armed.
    fetchStreams();
    scheduleKickoffRefresh();
    if (showCountdown()) {
        tick();
        ticker_.start();
    }
}

void DesktopMatchDetailPage::close()
{
    // The flag is set before the signal goes out, so a second call, from a slot or from the
    // destructor, does not emit `closed` again.
    const bool first = !closed_;
    closed_ = true;
    if (first)
        Q_EMIT closed();
    kickoffTimer_.stop();
    ticker_.stop();
}

void DesktopMatchDetailPage::setReminders(KickoffReminders *reminders)
{
    // The former book must be cut off, or its changes would go on refreshing this page.
    if (reminders_)
        reminders_->disconnect(this);
    reminders_ = reminders;
    if (reminders_)
        connect(reminders_, &KickoffReminders::changed, this, &DesktopMatchDetailPage::remindersChanged);
    Q_EMIT remindersChanged();
}

bool DesktopMatchDetailPage::canRemind() const
{
    // The comparison is strict: at the very moment of kick-off a reminder is no longer offered.
    const auto kickoff = KickoffReminders::kickoff(match_);
    return reminders_ && match_.id && !match_.id->isEmpty() && kickoff && *kickoff > now();
}

bool DesktopMatchDetailPage::reminded() const { return reminders_ && match_.id && reminders_->has(*match_.id); }

void DesktopMatchDetailPage::toggleReminder()
{
    if (!reminders_ || !match_.id)
        return;
    // Nothing is emitted here; the view hears of the change through the book's own `changed`.
    if (reminders_->has(*match_.id))
        reminders_->clear(*match_.id);
    else
        reminders_->set(match_);
}

std::optional<QDateTime> DesktopMatchDetailPage::matchDateTime() const { return match_texts::kickoff(match_); }

bool DesktopMatchDetailPage::isLive() const { return match_texts::isLive(match_, now()); }

bool DesktopMatchDetailPage::isUpcoming() const
{
    // These flags outrank the clock: a match marked live is not upcoming even if its kick-off is
    // still ahead.
    if (match_.isHighlight.value_or(false) || match_.liveNow.value_or(false))
        return false;
    const auto kickoff = matchDateTime();
    return kickoff && now() < *kickoff;
}

QString DesktopMatchDetailPage::timeLabel() const
{
    const auto kickoff = matchDateTime();
    // With no usable kick-off, the record's own time text is shown as it stands.
    if (!kickoff)
        return match_.time.value_or(QString());
    return match_texts::formatTimeLabel(*kickoff);
}

QString DesktopMatchDetailPage::pad(qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

std::array<QString, 3> DesktopMatchDetailPage::countdownCells(qint64 remainingMs)
{
    // Parts of a second are dropped and a negative span counts as zero. For example 93,784,500 ms
    // is 93,784 s, which gives "26", "03" and "04".
    const qint64 total = std::max<qint64>(0, remainingMs) / 1000;
    return {pad(total / 3600), pad(total % 3600 / 60), pad(total % 60)};
}

qint64 DesktopMatchDetailPage::remainingMs() const
{
    const auto kickoff = matchDateTime();
    if (!kickoff)
        return 0;
    return std::max<qint64>(0, now().msecsTo(*kickoff));
}

void DesktopMatchDetailPage::tick()
{
    const auto kickoff = matchDateTime();
    // The ticker stops itself once kick-off is past, and the signal below still goes out so that
    // the view leaves the countdown.
    if (!kickoff || now().msecsTo(*kickoff) < 0)
        ticker_.stop();
    Q_EMIT clockChanged();
}

void DesktopMatchDetailPage::scheduleKickoffRefresh()
{
    const auto kickoff = matchDateTime();
    if (!kickoff)
        return;
    const qint64 ahead = now().msecsTo(*kickoff);
    // A kick-off already past, or less than a second away, gets no refresh, since the page has
    // only just fetched.
    if (ahead < 1000)
        return;
    kickoffTimer_.start(std::chrono::milliseconds(ahead));
}

QString DesktopMatchDetailPage::appBarTitle() const { return match_texts::leagueTitle(match_, QStringLiteral("Match Detail")); }

QString DesktopMatchDetailPage::homeName() const { return match_texts::homeName(match_); }

QString DesktopMatchDetailPage::awayName() const { return match_texts::awayName(match_); }

QString DesktopMatchDetailPage::scoreText() const
{
    if (scoreHidden())
        return {};
    const QString score = match_.score.value_or(QString());
    return score.trimmed().isEmpty() ? QStringLiteral("VS") : score;
}

bool DesktopMatchDetailPage::offersMultiView(const LinkModel &link) const
{
    return dispatcher_ && !match_.isHighlight.value_or(false) && isLive() && StreamDispatcher::playsBuiltIn(link);
}

void DesktopMatchDetailPage::addToMultiView(int position)
{
    // Checked again at the tap, because the match may have stopped being live since the tile was
    // built.
    if (!dispatcher_ || position < 0 || position >= streams_.size() || !offersMultiView(streams_[position]))
        return;
    QList<PlayerSource> sources;
    // Every link goes along, even one the built-in player can't play, so that `position` still
    // points at the chosen one.
    for (int i = 0; i < streams_.size(); ++i)
        sources << PlayerSource{streams_[i], tileName(streams_[i], i + 1)};
    dispatcher_->addToMultiView(homeName() + QStringLiteral(" vs ") + awayName(), sources, position, match_texts::leagueTitle(match_, {}));
}

bool DesktopMatchDetailPage::scoreHidden() const { return services_ && services_->scores() && services_->scores()->hides(match_); }

void DesktopMatchDetailPage::revealScore()
{
    if (services_ && services_->scores())
        services_->scores()->reveal(match_);
}

QString DesktopMatchDetailPage::tileName(const LinkModel &link, int number)
{
    // A blank name becomes a numbered one: the link at position 2 is "Server 3".
    const QString name = link.name.value_or(QString()).trimmed();
    return name.isEmpty() ? QStringLiteral("Server %1").arg(number) : name;
}

QString DesktopMatchDetailPage::tileIcon(const LinkModel &link) { return StreamDispatcher::linkIcon(link, QStringLiteral("play_arrow")); }

QVariantList DesktopMatchDetailPage::tiles() const
{
    QVariantList list;
    for (int i = 0; i < streams_.size(); ++i)
        list << QVariantMap{{QStringLiteral("name"), tileName(streams_[i], i + 1)}, {QStringLiteral("glyph"), tileIcon(streams_[i])}};
    return list;
}

QVariantList DesktopMatchDetailPage::openingPositions() const
{
    QVariantList list;
    for (int p : opening_)
        list << p;
    return list;
}

void DesktopMatchDetailPage::fetchStreams()
{
    QCoro::connect(fetch(), this, [] {});
}

QCoro::Task<> DesktopMatchDetailPage::fetch()
{
    // Links in the record win and no request is made, so for such a match the kick-off refresh
    // only announces them again.
    if (match_.streams && !match_.streams->isEmpty()) {
        streams_ = *match_.streams;
        loading_ = false;
        Q_EMIT changed();
        co_return;
    }
    if (closed_ || !services_)
        co_return;
    QPointer<DesktopMatchDetailPage> guard(this);
    loading_ = true;
    errorText_.reset();
    Q_EMIT changed();
    const QString id = match_.id.value_or(QString());
    const QString type = match_.type.value_or(QString());
    const bool typed = isPresentText(match_.type);
    const QStringList streamers = match_.streamers.value_or(QStringList());
    std::optional<QString> error;
    std::optional<QList<LinkModel>> received;
    try {
        // Asking by streamer needs both a type and at least one streamer; otherwise the match's
        // main streams are requested.
        auto task = typed && !streamers.isEmpty() ? services_->matchApi()->streams(id, streamers, type)
                                                  : services_->matchApi()->mainStreams(id, match_.isHighlight.value_or(false));
        const ResponseModel response = co_await task;
        if (!response.status)
            error = QStringLiteral("Exception: ") + response.message;
        else if (auto links = response.dataAs<QList<LinkModel>>())
            received = *links;
        else
            error = QStringLiteral("Exception: unexpected answer");
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // The guard comes first, since reading `closed_` on a destroyed page would be invalid.
    if (!guard || closed_)
        co_return;
    // After a failure the earlier links stay beside the error, while an empty but valid answer
    // does replace them.
    if (received)
        streams_ = *received;
    errorText_ = error;
    loading_ = false;
    Q_EMIT changed();
}

void DesktopMatchDetailPage::openLink(int position)
{
    // A tile already being opened ignores further taps until its dispatch ends.
    if (position < 0 || position >= streams_.size() || opening_.contains(position))
        return;
    QCoro::connect(open(position), this, [] {});
}

QCoro::Task<> DesktopMatchDetailPage::open(int position)
{
    QPointer<DesktopMatchDetailPage> guard(this);
    opening_.insert(position);
    Q_EMIT changed();
    DispatchRequest request;
    request.title = homeName() + QStringLiteral(" vs ") + awayName();
    request.artist = match_texts::leagueTitle(match_, {});
    request.live = !match_.isHighlight.value_or(false);
    request.explainRefusals = false;
    request.waitAfterLaunch = std::chrono::seconds(3);
    // The callback holds its own guarded pointer, so it can still be called after the page is gone
    // and then answers false.
    request.stillShown = [guard] { return guard && !guard->closed_; };
    // A copy, because a fetch finishing during the dispatch may replace `streams_`.
    const LinkModel link = streams_[position];
    for (int i = 0; i < streams_.size(); ++i)
        request.alternatives << PlayerSource{streams_[i], tileName(streams_[i], i + 1)};
    request.chosen = position;
    if (dispatcher_) {
        try {
            auto run = dispatcher_->dispatch(link, request);
            co_await run;
        } catch (...) {
            // Without this a failed dispatch would leave the tile busy, and `openLink` would
            // refuse it from then on.
            if (guard) {
                opening_.remove(position);
                Q_EMIT changed();
            }
            throw;
        }
    }
    if (!guard)
        co_return;
    opening_.remove(position);
    Q_EMIT changed();
}

} // namespace orvane
