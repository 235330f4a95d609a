#pragma once

// The scripts the embed screen puts into stream pages: the black base style, the pop-up guard and the
// overlay remover (installed at document creation in every frame), the ad-blocking scripts and named
// scripts that the service's configuration supplies, and the stop script run before leaving.

#include "models/config_model.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvane {

// A script installed in every document the web view loads, before the document's own scripts, in all
// frames, for any origin, in the page's own script world.
struct EmbedUserScript
{
    QString name;
    QString source;
    bool operator==(const EmbedUserScript &) const = default;
};

// Base style, pop-up guard, overlay remover, then the configured ad-blocking script when there is one.
QList<EmbedUserScript> prepareDesktopEmbedInitialUserScripts(const std::optional<ConfigModel> &config, const QString &linkUrl);
// The configuration's generic and host-specific ad-blocking scripts, decoded, joined by "\n;\n".
std::optional<QString> prepareDesktopEmbedAdBlockScript(const std::optional<ConfigModel> &config, const QString &linkUrl);
// The pop-up guard and the overlay remover, made once and shared.
const QList<EmbedUserScript> &antiAdUserScripts();
// Base64 of UTF-8 is decoded; anything else is used as it is.
QString decodeDesktopCustomScriptValue(const QString &value);
// The script a link's `custom_script` names (decoded), or the text itself when no entry supplies one.
std::optional<QString> prepareDesktopEmbedScript(const std::optional<ConfigModel> &config, const std::optional<QString> &customScript);

namespace embed_scripts {
QString baseStyle();
QString stopPlayback();
QString blankDocument();
inline constexpr auto verification = "document.getElementById('_injected') !== null";
} // namespace embed_scripts

} // namespace orvane
