/*
 * Decides whether the configuration's message is shown, turns it into dialog properties and opens
 * its link when the viewer presses the action button. checkAndShowAppMessage runs the rules, waits
 * for the dialog and passes the address to openMessageUrl, which does the final checks before the
 * browser is asked.
 */
#include "app_message.h"

#include "core/link_rules.h"
#include "core/navigator.h"
#include "platform/platform.h"

#include <QLoggingCategory>

namespace orvane {

Q_LOGGING_CATEGORY(lcAppMessage, "orvane.home.message", QtWarningMsg)

namespace app_message_rules {

// Both flags are optional, and an absent show status counts as not shown.
bool shouldShow(const AppMessage &message)
{
    if (message.isUpdate == true)
        return false;
    return message.showStatus == true;
}

// The parts are joined as stored: base "B" and cover "a.png" give "B/a.png".
QString coverUrl(const AppMessage &message, const std::optional<QString> &assetsUrl)
{
    const QString cover = message.cover.value_or(QString());
    if (message.showImage != true || cover.isEmpty() || !assetsUrl || assetsUrl->isEmpty())
        return {};
    return *assetsUrl + QLatin1Char('/') + cover;
}

bool hasAction(const AppMessage &message)
{
    return !message.actionUrl.value_or(QString()).isEmpty() && !message.actionText.value_or(QString()).isEmpty();
}

QVariantMap dialogProperties(const AppMessage &message, const std::optional<QString> &assetsUrl)
{
    // The label is blanked unless an address comes with it, so the dialog does not receive a
    // button text that leads nowhere.
    return {{QStringLiteral("title"), message.title.value_or(QString())},
            {QStringLiteral("coverUrl"), coverUrl(message, assetsUrl)},
            {QStringLiteral("content"), message.content.value_or(QString())},
            {QStringLiteral("actionText"), hasAction(message) ? message.actionText.value_or(QString()) : QString()},
            {QStringLiteral("hasAction"), hasAction(message)}};
}

} // namespace app_message_rules

QCoro::Task<> checkAndShowAppMessage(AppMessageContext context, ConfigModel config)
{
    if (!config.appMessage)
        co_return;
    // Copied out so that the address is still at hand after the dialog has closed.
    const AppMessage message = *config.appMessage;
    if (message.isUpdate == true) {
        // An update notice names a version; the update check announces new versions on its own, so
        // nothing is shown here whether or not the running version matches.
        co_return;
    }
    // An empty stillShown counts as still shown, so a caller without a screen may leave it unset.
    if (!app_message_rules::shouldShow(message) || !context.dialogs || (context.stillShown && !context.stillShown()))
        co_return;
    auto dialog = context.dialogs->open(Screen::appMessage, app_message_rules::dialogProperties(message, config.assetsUrl));
    const QVariant result = co_await dialog;
    // Any other result, including the empty one of a dismissed dialog, opens nothing.
    // context.platform is a plain pointer read after the wait, so the platform must outlive the
    // dialog.
    if (result.toString() == QLatin1StringView("action"))
        openMessageUrl(context.platform, message.actionUrl.value_or(QString()));
}

void openMessageUrl(platform::Platform *platform, const QString &url)
{
    if (url.isEmpty() || !platform || !platform->urls)
        return;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return;
    // As with an address that does not parse, the dialog has closed and nothing is said.
    if (!link_rules::isOpenableExternally(parsed)) {
        // Only the scheme is logged, which keeps the full address out of the log.
        qCWarning(lcAppMessage) << "message link refused: scheme" << parsed.scheme();
        return;
    }
    platform->urls->open(parsed);
}

} // namespace orvane
