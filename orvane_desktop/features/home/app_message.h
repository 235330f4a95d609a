#pragma once

#include "core/dialog_service.h"
#include "core/message_bar.h"
#include "models/config_model.h"

#include <QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace orvane {

class DialogService;
class MessageBar;
namespace platform {
struct Platform;
}

// The configuration's notice for the viewers: whether it is shown, and how.
namespace app_message_rules {
// Update notices are never shown by the dialog; other messages when `show_status` is true.
bool shouldShow(const AppMessage &message);
// The picture's address: the assets base, "/", then `cover` as stored — only with `show_image` true,
// a non-empty `cover` and an assets base; empty otherwise (no picture).
QString coverUrl(const AppMessage &message, const std::optional<QString> &assetsUrl);
// The action button appears when both the action address and its label are non-empty.
bool hasAction(const AppMessage &message);
// What the dialog is given: title, coverUrl, content, actionText, hasAction.
QVariantMap dialogProperties(const AppMessage &message, const std::optional<QString> &assetsUrl);
} // namespace app_message_rules

struct AppMessageContext
{
    QPointer<DialogService> dialogs;
    platform::Platform *platform = nullptr;
    // Whether the screen that asked is still shown; nothing opens once it has gone.
    std::function<bool()> stillShown;
};

// Shows the configuration's message in a modal dialog when it qualifies, and waits until it closes.
// The action button closes the dialog first, then opens its address in the browser.
QCoro::Task<> checkAndShowAppMessage(AppMessageContext context, ConfigModel config);

// Opens `url` (as given: not trimmed) in the browser when it is non-empty, parses and is an address
// the desktop may open (link_rules). Any other one does nothing and says nothing (a diagnostic line
// for a refused scheme). Whether the browser opened it is not reported.
void openMessageUrl(platform::Platform *platform, const QString &url);

} // namespace orvane
