#pragma once

#include "core/keyed_list_model.h"
#include "features/match/kickoff_reminders.h"
#include "models/match_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace orvane {

class DesktopServices;
class StreamDispatcher;

// The match detail screen's controller: the teams, score or "VS", live state or kick-off time, the
// countdown to kick-off, and the match's stream links ("servers"), from the record or from the
// content server. At kick-off the screen refreshes itself once. A tile's activation goes to the
// stream dispatch; a tile stays busy while its stream is on screen.
class DesktopMatchDetailPage : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DesktopMatchDetailPageController)
    QML_UNCREATABLE("made by the home screen")
    Q_PROPERTY(QString appBarTitle READ appBarTitle CONSTANT)
    Q_PROPERTY(QString homeName READ homeName CONSTANT)
    Q_PROPERTY(QString awayName READ awayName CONSTANT)
    Q_PROPERTY(QString homeLogo READ homeLogo CONSTANT)
    Q_PROPERTY(QString awayLogo READ awayLogo CONSTANT)
    // The score, or "VS" before kick-off; in spoiler-free mode empty until "Show score" (scoreHidden).
    Q_PROPERTY(QString scoreText READ scoreText NOTIFY scoresChanged)
    Q_PROPERTY(bool scoreHidden READ scoreHidden NOTIFY scoresChanged)
    Q_PROPERTY(bool live READ isLive NOTIFY clockChanged)
    Q_PROPERTY(bool upcoming READ isUpcoming NOTIFY clockChanged)
    // The kick-off reminder's bell: offered for a match still to kick off.
    Q_PROPERTY(bool canRemind READ canRemind NOTIFY remindersChanged)
    Q_PROPERTY(bool reminded READ reminded NOTIFY remindersChanged)
    Q_PROPERTY(QString timeLabel READ timeLabel CONSTANT)
    Q_PROPERTY(bool showCountdown READ showCountdown NOTIFY clockChanged)
    Q_PROPERTY(QString countdownHours READ countdownHours NOTIFY clockChanged)
    Q_PROPERTY(QString countdownMinutes READ countdownMinutes NOTIFY clockChanged)
    Q_PROPERTY(QString countdownSeconds READ countdownSeconds NOTIFY clockChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    // [{ name, icon }] in list order.
    // The stream tiles: key (the link's id or address), name, icon, opening (a tap is being handled).
    Q_PROPERTY(orvane::KeyedListModel *tileModel READ tileModel CONSTANT)
public:
    using Clock = std::function<QDateTime()>;

    DesktopMatchDetailPage(MatchModel match, DesktopServices *services, StreamDispatcher *dispatcher, QObject *parent = nullptr);
    ~DesktopMatchDetailPage() override;

    // Opening: fetch the streams, then schedule the kick-off refresh.
    Q_INVOKABLE void start();
    Q_INVOKABLE void close();
    Q_INVOKABLE void fetchStreams();
    // A tile's activation.
    Q_INVOKABLE void openLink(int position);
    // "Add to multi-view" on a live match's stream tile: that link, with the match's others for
    // failover.
    Q_INVOKABLE void addToMultiView(int position);
    // Whether a link's tile offers it: a live match, a link the built-in player plays.
    bool offersMultiView(const LinkModel &link) const;
    Q_INVOKABLE void leave() { Q_EMIT leaveRequested(); }
    Q_INVOKABLE void toggleReminder();
    void setReminders(KickoffReminders *reminders);
    bool canRemind() const;
    bool reminded() const;

    // Derived values.
    std::optional<QDateTime> matchDateTime() const;
    bool isLive() const;
    bool isUpcoming() const;
    QString timeLabel() const;
    // Whole hours (not limited to 24), minutes and seconds of a span; each at least two digits.
    static std::array<QString, 3> countdownCells(qint64 remainingMs);
    static QString pad(qint64 value);
    static QString tileName(const LinkModel &link, int number);
    static QString tileIcon(const LinkModel &link);

    QString appBarTitle() const;
    QString homeName() const;
    QString awayName() const;
    QString homeLogo() const { return match_.homeLogo.value_or(QString()).trimmed(); }
    QString awayLogo() const { return match_.awayLogo.value_or(QString()).trimmed(); }
    QString scoreText() const;
    bool scoreHidden() const;
    // "Show score": this match's, until the app starts again.
    Q_INVOKABLE void revealScore();
    bool showCountdown() const { return isUpcoming() && matchDateTime().has_value(); }
    QString countdownHours() const { return countdownCells(remainingMs())[0]; }
    QString countdownMinutes() const { return countdownCells(remainingMs())[1]; }
    QString countdownSeconds() const { return countdownCells(remainingMs())[2]; }
    bool loading() const { return loading_; }
    QString errorText() const { return errorText_.value_or(QString()); }
    bool hasError() const { return errorText_.has_value(); }
    QVariantList tiles() const;
    KeyedListModel *tileModel() { return &tileModel_; }
    QVariantList openingPositions() const;
    const QList<LinkModel> &streams() const { return streams_; }
    bool isOpening(int position) const { return opening_.contains(position); }

    void setClock(Clock clock) { clock_ = std::move(clock); }
    QTimer *kickoffTimer() { return &kickoffTimer_; }
    QTimer *ticker() { return &ticker_; }

    bool isClosed() const { return closed_; }

Q_SIGNALS:
    // Spoiler-free mode changed, or this match's score was revealed.
    void scoresChanged();
    void remindersChanged();
    // The screen has closed (its page is going away).
    void closed();
    void changed();
    // Live, upcoming and the countdown are to be read again.
    void clockChanged();
    void leaveRequested();

private:
    QCoro::Task<> fetch();
    QCoro::Task<> open(int position);
    void scheduleKickoffRefresh();
    void tick();
    qint64 remainingMs() const;
    QDateTime now() const { return clock_(); }

    MatchModel match_;
    QPointer<DesktopServices> services_;
    QPointer<KickoffReminders> reminders_;
    QPointer<StreamDispatcher> dispatcher_;
    Clock clock_ = [] { return QDateTime::currentDateTime(); };
    QList<LinkModel> streams_;
    bool loading_ = true;
    std::optional<QString> errorText_;
    QTimer kickoffTimer_;
    QTimer ticker_;
    QSet<int> opening_;
    KeyedListModel tileModel_{{"key", "name", "glyph", "opening", "multiView"}, "key"};
    bool closed_ = false;
};

} // namespace orvane
