#pragma once

#include "core/dialog_service.h"
#include "core/keyed_list_model.h"
#include "core/message_bar.h"
#include "features/player/external_player_prefs.h"
#include "models/account_model.h"
#include "models/config_model.h"

#include <QColor>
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
class DialogService;
class MessageBar;
class SessionController;

// The account panel's rules that do not need a panel: days until expiry, the labels and colours of
// the profile card, the expiry banner's test and text, dates, icons, contact labels.
namespace account_rules {
using Now = QDateTime;
// Whole days from now until the expiry instant, truncated toward zero; none when absent or unparsable.
std::optional<qint64> daysUntilExpiry(const std::optional<QString> &expiryDate, const QDateTime &now);
std::optional<QDateTime> parseDateTime(const QString &text);
QString remainingLabel(const AccountModel &account, const QDateTime &now);
QColor expiryColor(const QString &remainingLabel);
bool hasWarning(const AccountModel &account, const QDateTime &now);
QString bannerText(const AccountModel &account, const QDateTime &now);
bool isExpired(const AccountModel &account, const QDateTime &now);
// How long until the expiry-dependent texts (days left, expired) next change; none without a usable
// expiry date.
std::optional<qint64> msecsToNextExpiryChange(const AccountModel &account, const QDateTime &now);
QString formatDate(const std::optional<QString> &text);
QString platformIcon(const std::optional<QString> &platform);
// Contact links: the icon from the trimmed, lower-cased type; the label trimmed, else the type as
// stored, else "Contact".
QString contactIcon(const std::optional<QString> &type);
QString contactLabel(const ContactLink &link);
QString removeDeviceQuestion(const Devices &device);

inline const QColor green{0xFF4CAF50};
inline const QColor grey{0xFF9BA9BE};
inline const QColor red{0xFFFF4D43};
inline const QColor amber{0xFFFFA000};
} // namespace account_rules

// The settings view's account panel: profile and premium state (or a sign-in card for a guest), the
// devices signed in to the account with their removal, and the choice of player for direct streams.
class AccountPanel : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AccountPanelController)
    QML_UNCREATABLE("made by the home screen")
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString initial READ initial NOTIFY changed)
    Q_PROPERTY(bool premium READ premium NOTIFY changed)
    Q_PROPERTY(bool banned READ banned NOTIFY changed)
    Q_PROPERTY(QString remainingLabel READ remainingLabel NOTIFY changed)
    Q_PROPERTY(QColor remainingColor READ remainingColor NOTIFY changed)
    Q_PROPERTY(QString deviceTile READ deviceTile NOTIFY changed)
    Q_PROPERTY(QColor deviceTileColor READ deviceTileColor NOTIFY changed)
    Q_PROPERTY(QString devicesUsed READ devicesUsed NOTIFY changed)
    // The account's devices in its order, each named by its id: deviceId, name, platformLine, icon,
    // isThis, removing.
    Q_PROPERTY(orvane::KeyedListModel *deviceModel READ deviceModel CONSTANT)
    // The players this system offers: player, label, icon, selected.
    Q_PROPERTY(orvane::KeyedListModel *playerModel READ playerModel CONSTANT)
    Q_PROPERTY(QString chosenPlayerLabel READ chosenPlayerLabel NOTIFY changed)
    // The expiry banner of the home screen: empty when there is nothing to warn about.
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY changed)
    Q_PROPERTY(bool bannerExpired READ bannerExpired NOTIFY changed)
    // Spoiler-free mode's setting ("Hide scores"), remembered.
    Q_PROPERTY(bool hideScores READ hideScores WRITE setHideScores NOTIFY scoresChanged)
public:
    AccountPanel(SessionController *session, DesktopServices *services, DialogService *dialogs, MessageBar *messages,
                 QObject *parent = nullptr);

    Q_INVOKABLE void selectPlayer(int player);
    // Asks, then removes the device with this id (never this device).
    Q_INVOKABLE void removeDevice(const QString &deviceId);
    // Asks, then signs out.
    Q_INVOKABLE void logout();
    Q_INVOKABLE void signIn() { Q_EMIT signInRequested(); }
    // A view shows the panel; late answers act again.
    Q_INVOKABLE void attach() { closed_ = false; }
    // The panel's view is going away: late answers change nothing until a view attaches again.
    Q_INVOKABLE void close() { closed_ = true; }
    bool isClosed() const { return closed_; }

    bool signedIn() const;
    QString name() const;
    QString initial() const;
    bool premium() const;
    bool banned() const;
    QString remainingLabel() const;
    QColor remainingColor() const { return account_rules::expiryColor(remainingLabel()); }
    QString deviceTile() const;
    QColor deviceTileColor() const;
    QString devicesUsed() const;
    // The rows of the device list, as the model holds them.
    QVariantList devices() const;
    KeyedListModel *deviceModel() { return &deviceModel_; }
    KeyedListModel *playerModel() { return &playerModel_; }
    QVariantList players() const;
    QString chosenPlayerLabel() const { return externalPlayerInfo(externalPlayer_).cardLabel; }
    ExternalPlayer externalPlayer() const { return externalPlayer_; }
    QString bannerText() const { return signedIn() ? account_rules::bannerText(*accountOrEmpty(), clock_()) : QString(); }
    bool bannerExpired() const { return signedIn() && account_rules::isExpired(*accountOrEmpty(), clock_()); }
    bool isRemoving(const QString &deviceId) const { return removing_.contains(deviceId); }
    bool hideScores() const;
    void setHideScores(bool hide);

    void setClock(std::function<QDateTime()> clock)
    {
        clock_ = std::move(clock);
        scheduleExpiryCheck();
    }
    // Re-reads the expiry-dependent texts when the next day boundary or the expiry passes.
    QTimer *expiryTimer() { return &expiryTimer_; }
    void setHostOs(HostOs os)
    {
        os_ = os;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void scoresChanged();
    void changed();
    // A guest asked to sign in.
    void signInRequested();

private:
    QCoro::Task<> select(ExternalPlayer player);
    QCoro::Task<> remove(Devices device);
    QCoro::Task<> confirmLogout();
    QList<Devices> deviceList() const;
    std::optional<AccountModel> accountOrEmpty() const;
    qint64 deviceLimit() const;
    void scheduleExpiryCheck();

    QPointer<SessionController> session_;
    QPointer<DesktopServices> services_;
    QPointer<DialogService> dialogs_;
    QPointer<MessageBar> messages_;
    std::function<QDateTime()> clock_ = [] { return QDateTime::currentDateTime(); };
    ExternalPlayer externalPlayer_ = ExternalPlayer::builtIn;
    QSet<QString> removing_;
    KeyedListModel deviceModel_{{"deviceId", "name", "platformLine", "icon", "isThis", "removing"}, "deviceId"};
    KeyedListModel playerModel_{{"player", "label", "iconAsset", "selected"}, "player"};
    HostOs os_ = currentHostOs();
    QTimer expiryTimer_;
    bool closed_ = false;
};

} // namespace orvane
