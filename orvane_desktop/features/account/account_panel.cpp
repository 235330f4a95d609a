/*
 * Turns the signed-in account into what the account screen shows, and carries out the viewer's
 * actions there: choosing a player, removing a device, signing out. The expiry rules in
 * `account_rules` work from an account and a given `now`; the panel feeds them the session's
 * account and `clock_`. `changed` fires on session changes, on the panel's own actions and when a
 * one-shot timer reaches the next expiry threshold, and the list models are refilled from that
 * same signal. Actions that wait for a dialog, a process or the service are coroutines.
 */
#include "features/account/account_panel.h"

#include "core/desktop_services.h"
#include "core/local_dates.h"
#include "core/navigator.h"
#include "core/session_controller.h"

#include <QDate>

#include <algorithm>
#include <array>

namespace orvane {

namespace account_rules {

std::optional<QDateTime> parseDateTime(const QString &text) { return parseLocalDateTime(text); }

// Whole days left, or nothing when the date is missing or unreadable. 36 hours ahead gives 1 and
// 36 hours past gives -1; anything less than a full day either side of the expiry gives 0.
std::optional<qint64> daysUntilExpiry(const std::optional<QString> &expiryDate, const QDateTime &now)
{
    if (!expiryDate)
        return std::nullopt;
    const auto expiry = parseDateTime(*expiryDate);
    if (!expiry)
        return std::nullopt;
    // Microseconds, divided with truncation toward zero (C++ integer division does exactly that).
    const qint64 micros = now.msecsTo(*expiry) * 1000;
    return micros / 86'400'000'000LL;
}

// A missing date means an account without expiry ("Free"), while a date that cannot be read gives
// a dash. `expiryColor` reads these texts back, so a change of wording here has to be made there
// too.
QString remainingLabel(const AccountModel &account, const QDateTime &now)
{
    if (!account.expiryDate)
        return QStringLiteral("Free");
    const auto days = daysUntilExpiry(account.expiryDate, now);
    if (!days)
        return QStringLiteral("—");
    if (*days < 0)
        return QStringLiteral("Expired");
    if (*days == 0)
        return QStringLiteral("Expires today");
    if (*days == 1)
        return QStringLiteral("1 day left");
    return QStringLiteral("%1 days left").arg(*days);
}

// Works from the text of `remainingLabel`, not from the date. The fixed labels are matched first;
// otherwise the number before the first space decides: "5 days left" gives 5 and amber, "12 days
// left" gives 12 and green.
QColor expiryColor(const QString &label)
{
    if (label == QLatin1StringView("Free"))
        return grey;
    if (label == QLatin1StringView("Expired"))
        return red;
    if (label == QLatin1StringView("Expires today"))
        return amber;
    bool ok = false;
    int days = label.split(QLatin1Char(' ')).value(0).toInt(&ok);
    // A label that does not start with a number, such as the dash for an unreadable date, is
    // treated as far from expiry and comes out green.
    if (!ok)
        days = 999;
    return days > 7 ? green : amber;
}

// A negative count also passes, so the warning stays on after expiry. No date, or an unreadable
// one, gives no warning.
bool hasWarning(const AccountModel &account, const QDateTime &now)
{
    const auto days = daysUntilExpiry(account.expiryDate, now);
    return days && *days <= 7;
}

QString bannerText(const AccountModel &account, const QDateTime &now)
{
    const auto days = daysUntilExpiry(account.expiryDate, now);
    // The same limit of 7 days as in `hasWarning`, so the banner has text exactly when there is a
    // warning. The two must change together.
    if (!days || *days > 7)
        return {};
    const QString tail = QStringLiteral(" — ဆက်လက် အသုံးပြုရန် သက်တမ်းတိုးပါ");
    if (*days < 0)
        return QStringLiteral("သက်တမ်းကုန်သွားပါပြီ") + tail;
    if (*days == 0)
        return QStringLiteral("ယနေ့ သက်တမ်းကုန်မည်") + tail;
    // Only 1 to 7 can reach this line; the number takes the place of %1.
    return QStringLiteral("သက်တမ်းကုန်ရန် %1 ရက်သာ လိုပါတော့သည်").arg(*days) + tail;
}

// Compares moments rather than whole days, and strictly: at the very millisecond of expiry the
// account is not yet expired. A missing or unreadable date never counts as expired.
bool isExpired(const AccountModel &account, const QDateTime &now)
{
    if (!account.expiryDate)
        return false;
    const auto expiry = parseDateTime(*account.expiryDate);
    return expiry && *expiry < now;
}

// How long until a day count or the expired state next changes, which is when the panel must be
// redrawn. Nothing is returned when there is no readable date, as then time alone changes nothing.
std::optional<qint64> msecsToNextExpiryChange(const AccountModel &account, const QDateTime &now)
{
    if (!account.expiryDate)
        return std::nullopt;
    const auto expiry = parseDateTime(*account.expiryDate);
    if (!expiry)
        return std::nullopt;
    constexpr qint64 day = 86'400'000;
    const qint64 left = now.msecsTo(*expiry);
    if (left >= 0) {
        // The whole days left drop by one once the remainder is used up; with less than a day left
        // the next change is the expiry itself (the account turns expired 1 ms after it).
        return left % day + 1;
    }
    // Past expiry only the count of days since changes (it is truncated toward zero).
    return day - (-left) % day;
}

// A readable date is shown as day, abbreviated month and four-digit year, the day without a
// leading zero.
QString formatDate(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return QStringLiteral("—");
    if (const auto parsed = parseDateTime(*text)) {
        return QStringLiteral("%1 %2 %3")
            .arg(parsed->date().day())
            .arg(monthAbbreviation(parsed->date().month()))
            .arg(parsed->date().year(), 4, 10, QLatin1Char('0'));
    }
    // Text that does not parse is still shown, cut to ten characters, the length of a date written
    // like 2025-01-31.
    return text->size() < 10 ? *text : text->left(10);
}

QString platformIcon(const std::optional<QString> &platform)
{
    const QString p = platform.value_or(QString()).toLower();
    if (p == QLatin1StringView("mac"))
        return QStringLiteral("laptop_mac");
    if (p == QLatin1StringView("windows"))
        return QStringLiteral("desktop_windows");
    if (p == QLatin1StringView("android"))
        return QStringLiteral("phone_android");
    if (p == QLatin1StringView("ios"))
        return QStringLiteral("phone_iphone");
    return QStringLiteral("devices");
}

// Spaces around the type and its letter case are ignored, so " Mail" gets the email icon. An
// unknown or missing type gets the general support icon.
QString contactIcon(const std::optional<QString> &type)
{
    const QString t = type.value_or(QString()).trimmed().toLower();
    if (t == QLatin1StringView("telegram"))
        return QStringLiteral("send");
    if (t == QLatin1StringView("messenger") || t == QLatin1StringView("facebook"))
        return QStringLiteral("chat_bubble");
    if (t == QLatin1StringView("phone") || t == QLatin1StringView("call"))
        return QStringLiteral("call");
    if (t == QLatin1StringView("email") || t == QLatin1StringView("mail"))
        return QStringLiteral("email");
    if (t == QLatin1StringView("website") || t == QLatin1StringView("web"))
        return QStringLiteral("language");
    return QStringLiteral("support_agent");
}

// Falls back from the link's label to its type and then to a fixed word, so the button always has
// a text. A label of spaces alone counts as missing.
QString contactLabel(const ContactLink &link)
{
    const QString label = link.label.value_or(QString()).trimmed();
    if (!label.isEmpty())
        return label;
    if (link.type && !link.type->isEmpty())
        return *link.type;
    return QStringLiteral("Contact");
}

QString removeDeviceQuestion(const Devices &device)
{
    return QStringLiteral("Remove \"%1\" from your account?\nIt will need to sign in again.")
        .arg(device.deviceModel.value_or(QStringLiteral("this device")));
}

} // namespace account_rules

AccountPanel::AccountPanel(SessionController *session, DesktopServices *services, DialogService *dialogs, MessageBar *messages,
                           QObject *parent)
    : QObject(parent), session_(session), services_(services), dialogs_(dialogs), messages_(messages)
{
    // Loaded before the lists are first filled, because `players` marks the selected row by it.
    externalPlayer_ = ExternalPlayerPrefs::load(services_ ? services_->prefs() : nullptr);
    if (services_ && services_->scores())
        connect(services_->scores(), &ScoreShield::changed, this, &AccountPanel::scoresChanged);
    // The lists follow every change of the panel.
    const auto refreshLists = [this] {
        const auto rowsOf = [](const QVariantList &list) {
            QList<QVariantMap> rows;
            for (const QVariant &row : list)
                rows << row.toMap();
            return rows;
        };
        deviceModel_.setRows(rowsOf(devices()));
        playerModel_.setRows(rowsOf(players()));
    };
    // Connected inside the constructor, ahead of outside listeners, so with direct connections the
    // models are already up to date when those hear `changed`.
    connect(this, &AccountPanel::changed, this, refreshLists);
    refreshLists();
    expiryTimer_.setSingleShot(true);
    // The timer fires once per start, so each timeout has to arm the next one.
    connect(&expiryTimer_, &QTimer::timeout, this, [this] {
        Q_EMIT changed();
        scheduleExpiryCheck();
    });
    // A session change may bring another account or expiry date, or none, so the timer is set
    // again from the new state.
    if (session_)
        connect(session_, &SessionController::changed, this, [this] {
            Q_EMIT changed();
            scheduleExpiryCheck();
        });
    scheduleExpiryCheck();
}

// Starting a running timer restarts it, so there is one pending check at most. Signed out, or
// without a readable expiry date, the timer is stopped.
void AccountPanel::scheduleExpiryCheck()
{
    const auto next = signedIn() ? account_rules::msecsToNextExpiryChange(*session_->account(), clock_()) : std::nullopt;
    if (!next) {
        expiryTimer_.stop();
        return;
    }
    // At the next threshold, but never more often than once a minute nor further ahead than a day
    // (the timer's range, and a clock that was changed meanwhile).
    expiryTimer_.start(std::clamp<qint64>(*next, 60'000, 86'400'000));
}

// The other getters test this before they dereference `session_` or its account, so it has to
// cover both the missing session and the missing account.
bool AccountPanel::signedIn() const { return session_ && session_->account().has_value(); }

QString AccountPanel::name() const
{
    if (!signedIn())
        return {};
    return session_->account()->name.value_or(QStringLiteral("User"));
}

// "maya" gives "M"; a missing or empty name, or nobody signed in, gives "U".
QString AccountPanel::initial() const
{
    const QString n = signedIn() ? session_->account()->name.value_or(QString()) : QString();
    return n.isEmpty() ? QStringLiteral("U") : n.left(1).toUpper();
}

bool AccountPanel::premium() const { return signedIn() && session_->account()->isPremium.value_or(false); }

bool AccountPanel::banned() const { return signedIn() && session_->account()->isBanned.value_or(false); }

QString AccountPanel::remainingLabel() const
{
    return signedIn() ? account_rules::remainingLabel(*session_->account(), clock_()) : QString();
}

// The result holds a value in both cases: signed out, it is a default-made account rather than an
// empty optional.
std::optional<AccountModel> AccountPanel::accountOrEmpty() const
{
    return signedIn() ? session_->account() : std::optional<AccountModel>(AccountModel{});
}

QList<Devices> AccountPanel::deviceList() const
{
    return signedIn() ? session_->account()->devices.value_or(QList<Devices>()) : QList<Devices>();
}

qint64 AccountPanel::deviceLimit() const { return signedIn() ? session_->account()->deviceLimit.value_or(0) : 0; }

QString AccountPanel::deviceTile() const { return QStringLiteral("%1 / %2").arg(deviceList().size()).arg(deviceLimit()); }

// Amber once the limit is reached: 2 of 3 is blue, 3 of 3 amber. An unknown limit counts as 0 and
// is amber too.
QColor AccountPanel::deviceTileColor() const { return deviceList().size() < deviceLimit() ? QColor(0xFF5EA2FF) : account_rules::amber; }

QString AccountPanel::devicesUsed() const { return QStringLiteral("%1 / %2 devices used").arg(deviceList().size()).arg(deviceLimit()); }

// Builds the rows afresh on each call from the account, this device's identity and `removing_`. A
// device without an id is neither marked as this one nor as being removed, and its row carries an
// empty id, which `removeDevice` ignores.
QVariantList AccountPanel::devices() const
{
    const QString thisDevice = services_ ? services_->identity().id : QString();
    QVariantList list;
    for (const Devices &d : deviceList()) {
        const bool isThis = d.deviceId && *d.deviceId == thisDevice;
        list << QVariantMap{
            {QStringLiteral("deviceId"), d.deviceId.value_or(QString())},
            {QStringLiteral("name"), d.deviceModel.value_or(QStringLiteral("Unknown Device"))},
            {QStringLiteral("platformLine"),
             d.platform.value_or(QStringLiteral("unknown")) + QStringLiteral("  ·  ") + account_rules::formatDate(d.lastActive)},
            {QStringLiteral("icon"), account_rules::platformIcon(d.platform)},
            {QStringLiteral("isThis"), isThis},
            {QStringLiteral("removing"), d.deviceId && removing_.contains(*d.deviceId)}};
    }
    return list;
}

QVariantList AccountPanel::players() const
{
    QVariantList list;
    for (ExternalPlayer p : ExternalPlayerPrefs::availableForPlatform(os_)) {
        const ExternalPlayerInfo &info = externalPlayerInfo(p);
        // The player travels to the view as an int, the form in which `selectPlayer` takes it
        // back.
        list << QVariantMap{{QStringLiteral("player"), int(p)},
                            {QStringLiteral("label"), info.shortLabel},
                            {QStringLiteral("iconAsset"), info.iconAsset},
                            {QStringLiteral("selected"), p == externalPlayer_}};
    }
    return list;
}

void AccountPanel::selectPlayer(int player)
{
    QCoro::connect(select(ExternalPlayer(player)), this, [] {});
}

// The choice is saved and announced only at the end, so a player that is not installed leaves the
// earlier selection in place. The built-in player needs no check and goes straight to saving.
QCoro::Task<> AccountPanel::select(ExternalPlayer player)
{
    QPointer<AccountPanel> guard(this);
    if (player != ExternalPlayer::builtIn) {
        platform::ProcessRunner *processes = services_ && services_->platform() ? services_->platform()->processes.get() : nullptr;
        bool installed = false;
        // Without a process runner the check cannot be made, and the player is treated as not
        // installed.
        if (processes) {
            auto check = ExternalPlayerPrefs::isInstalled(player, processes, os_);
            installed = co_await check;
        }
        // The panel may have been destroyed or closed during the check, so this comes before any
        // member is used again.
        if (!guard || closed_)
            co_return;
        if (!installed) {
            const ExternalPlayerInfo &info = externalPlayerInfo(player);
            if (dialogs_) {
                auto dialog = dialogs_->open(
                    Screen::notInstalled, {{QStringLiteral("label"), info.shortLabel}, {QStringLiteral("downloadUrl"), info.downloadUrl}});
                const QVariant download = co_await dialog;
                if (guard && download.toBool() && !info.downloadUrl.isEmpty() && services_ && services_->platform()
                    && services_->platform()->urls)
                    services_->platform()->urls->open(QUrl(info.downloadUrl));
            }
            co_return;
        }
    }
    ExternalPlayerPrefs::save(services_ ? services_->prefs() : nullptr, player);
    externalPlayer_ = player;
    Q_EMIT changed();
}

// Looks the id up in the current account, so an id no longer listed does nothing. A match also
// guarantees `remove` a device that has an id, which it dereferences.
void AccountPanel::removeDevice(const QString &deviceId)
{
    if (deviceId.isEmpty())
        return;
    for (const Devices &d : deviceList())
        if (d.deviceId == deviceId) {
            QCoro::connect(remove(d), this, [] {});
            return;
        }
}

// The device is taken by value because the list it comes from is a temporary of `removeDevice`'s
// loop, gone by the time the viewer answers.
QCoro::Task<> AccountPanel::remove(Devices device)
{
    QPointer<AccountPanel> guard(this);
    if (!dialogs_)
        co_return;
    auto ask = dialogs_->open(Screen::confirm,
                              {{QStringLiteral("title"), QStringLiteral("Remove device?")},
                               {QStringLiteral("text"), account_rules::removeDeviceQuestion(device)},
                               {QStringLiteral("confirmLabel"), QStringLiteral("Remove")},
                               {QStringLiteral("confirmIcon"), QStringLiteral("delete")}});
    const QVariant answer = co_await ask;
    // A dialog closed without a result gives an invalid QVariant, which converts to false and so
    // counts as a refusal.
    if (!guard || closed_ || answer.toBool() != true)
        co_return;
    const QString id = *device.deviceId;
    // Makes `devices` report this row as being removed; `changed` brings that to the view before
    // the request goes out.
    removing_.insert(id);
    Q_EMIT changed();
    QString failure;
    try {
        auto request = services_->accountApi()->removeDevice(id);
        co_await request;
        if (guard && !closed_ && session_) {
            // The profile is fetched again while the row is still marked, so the mark is lifted
            // only once the refresh has ended.
            auto refresh = session_->refreshProfile();
            co_await refresh;
        }
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!guard || closed_)
        co_return;
    if (!failure.isEmpty() && messages_)
        messages_->showError(QStringLiteral("Failed to remove device: ") + failure);
    // Reached after success and failure alike; after a failure the device is still listed and its
    // row becomes usable again.
    removing_.remove(id);
    Q_EMIT changed();
}

void AccountPanel::logout()
{
    QCoro::connect(confirmLogout(), this, [] {});
}

QCoro::Task<> AccountPanel::confirmLogout()
{
    QPointer<AccountPanel> guard(this);
    if (!dialogs_)
        co_return;
    auto ask = dialogs_->open(Screen::confirm,
                              {{QStringLiteral("title"), QStringLiteral("Logout")},
                               {QStringLiteral("text"), QStringLiteral("အကောင့်ထွက်ရန် သေချာပါသလား?")},
                               {QStringLiteral("confirmLabel"), QStringLiteral("Logout")},
                               {QStringLiteral("confirmIcon"), QStringLiteral("logout")}});
    const QVariant answer = co_await ask;
    if (answer.toBool() && session_)
        QCoro::connect(session_->logout(false), session_.data(), [] {});
}

bool AccountPanel::hideScores() const { return services_ && services_->scores() && services_->scores()->hideScores(); }

// The panel keeps no copy of the setting. `ScoreShield` stores it and signals the change, which
// comes back as `scoresChanged` through the connection made in the constructor; setting the same
// value again signals nothing.
void AccountPanel::setHideScores(bool hide)
{
    if (services_ && services_->scores())
        services_->scores()->setHideScores(hide);
}

} // namespace orvane
