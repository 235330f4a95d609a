/*
 * Builds the JavaScript and HTML strings meant for stream pages; nothing here runs them.
 * Configured scripts are picked by key, trimmed, and decoded when they hold Base64 text, while the
 * built-in ones are fixed strings that swallow their own exceptions, since the pages they meet may
 * lack the elements they look for. The initial set puts the built-in scripts first and adds the
 * configured ad-blocking code as a single last entry.
 */
#include "features/web/embed_scripts.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QUrl>

namespace orvane {

namespace {

// Must stay in lower case, because configured keys are lower-cased before they are compared with
// it.
const QString adBlockKey = QStringLiteral("desktop_embed_adblock");

QString pageHost(const QString &linkUrl)
{
    const QUrl url(linkUrl.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return {};
    return url.host().toLower();
}

// A missing configuration and a missing script list both read as an empty list. It is returned by
// value, which keeps it alive for the whole of a caller's range-based loop.
QList<CustomScript> scriptsOf(const std::optional<ConfigModel> &config)
{
    if (!config || !config->customScripts)
        return {};
    return *config->customScripts;
}

} // namespace

QString decodeDesktopCustomScriptValue(const QString &value)
{
    // Strict decoding is what tells the two forms apart: a lenient decoder would skip the illegal
    // characters of plain JavaScript and return rubbish. "YWxlcnQoMSk=" becomes "alert(1)", while
    // "alert(1)" fails on its brackets and is returned unchanged.
    const auto decoded = QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Non-Latin-1 characters cannot be Base64 at all.
    if (!decoded || value.toLatin1() != value.toUtf8())
        return value;
    auto toUtf16 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts lazily, so storing the result in a QString is what runs it; the error
    // check has to come after this.
    const QString text = toUtf16(*decoded);
    // Plain text can happen to be legal Base64. "abcd" decodes to the bytes 69 B7 1D, which are
    // not UTF-8, so "abcd" itself is returned.
    if (toUtf16.hasError())
        return value;
    return text;
}

std::optional<QString> prepareDesktopEmbedAdBlockScript(const std::optional<ConfigModel> &config, const QString &linkUrl)
{
    const QString host = pageHost(linkUrl);
    QStringList wanted{adBlockKey};
    if (!host.isEmpty())
        wanted << adBlockKey + QLatin1Char(':') + host;
    QStringList retained;
    // Matching entries are all kept, duplicates included, in configuration order rather than
    // generic before host-specific.
    for (const CustomScript &entry : scriptsOf(config)) {
        const QString key = entry.key.value_or(QString()).trimmed().toLower();
        const QString value = entry.value.value_or(QString()).trimmed();
        if (!wanted.contains(key) || value.isEmpty())
            continue;
        const QString script = decodeDesktopCustomScriptValue(value).trimmed();
        if (!script.isEmpty())
            retained << script;
    }
    if (retained.isEmpty())
        return std::nullopt;
    // The newline ends a trailing line comment and the semicolon ends an unfinished statement.
    // Without them, a script ending in "a()" followed by one starting with "(function" would be
    // read as a further call.
    return retained.join(QStringLiteral("\n;\n"));
}

std::optional<QString> prepareDesktopEmbedScript(const std::optional<ConfigModel> &config, const std::optional<QString> &customScript)
{
    const QString name = customScript.value_or(QString()).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    for (const CustomScript &entry : scriptsOf(config)) {
        // The name must equal the key exactly, including case and any spaces around the key,
        // unlike the ad-blocking keys above. An entry without a key does not match.
        if (entry.key != name)
            continue;
        const QString value = entry.value.value_or(QString()).trimmed();
        // The first entry with this name decides: if its value is blank, later duplicates are not
        // tried and the name itself is returned as the script.
        if (value.isEmpty())
            break;
        return decodeDesktopCustomScriptValue(value);
    }
    return name;
}

// The style element is found again by its id, so a repeated run rewrites it instead of adding
// another. When the document has no head yet, the script returns before changing anything, the
// inline backgrounds included.
QString embed_scripts::baseStyle()
{
    return QStringLiteral("(function(){try{"
                          "var id='desktop-embed-black-style';"
                          "var style=document.getElementById(id);"
                          "if(!style){var head=document.head;if(!head){return;}"
                          "style=document.createElement('style');style.id=id;head.appendChild(style);}"
                          "style.textContent='html,body{background:#000!important;margin:0!important;}'"
                          "+'#__layout,#__nuxt,#app,.nuxt,.page,.player-outside,#player,.player{background:#000!important;}'"
                          "+'#__layout>div,#__layout>div>div,#__layout>div>div>div{background:#000!important;}'"
                          "+'#__layout>div>div>div{margin-top:0!important;}'"
                          "+'video{background:#000!important;}';"
                          "document.documentElement.style.background='#000';"
                          "if(document.body){document.body.style.background='#000';document.body.style.margin='0';}"
                          "}catch(e){}})();");
}

// The guard makes `window.open` return null and locks the property so a page cannot put it back;
// if locking throws, it falls back to plain assignment. Its click listener runs in the capture
// phase, so `target` is gone from the clicked link or form before the click takes effect, and the
// navigation stays in the same view.
const QList<EmbedUserScript> &antiAdUserScripts()
{
    // The remover tests elements with at most 400 characters of text, then looks at the match and
    // up to seven ancestors for the outermost fixed or absolute one. "Close ad" in a span inside a
    // fixed div therefore removes the div. The body, and a box that contains a video, are spared.
    // Page changes within 250 ms share one sweep, and a sweep also runs every 1500 ms.
    static const QList<EmbedUserScript> scripts{
        {QStringLiteral("orvane-popup-guard"),
         QStringLiteral("(function(){try{"
                        "var none=function(){return null;};"
                        "try{Object.defineProperty(window,'open',{value:none,writable:false,configurable:false});}"
                        "catch(e){try{window.open=none;}catch(e2){}}"
                        "document.addEventListener('click',function(ev){try{"
                        "for(var n=ev.target;n&&n!==document;n=n.parentNode){"
                        "var tag=n.tagName?n.tagName.toLowerCase():'';"
                        "if((tag==='a'||tag==='area'||tag==='form')&&n.getAttribute('target')){n.removeAttribute('target');}"
                        "}}catch(e){}},true);"
                        "window.addEventListener('beforeunload',function(){});"
                        "}catch(e){}})();")},
        {QStringLiteral("orvane-overlay-remover"),
         QStringLiteral("(function(){try{"
                        "var ad=/(not a robot|confirm you are|click the button if|i am not a robot|i'm not a robot|close "
                        "ad\\b|closead|skip ad\\b|skipad|close advert)/i;"
                        "function sweep(){try{"
                        "var body=document.body;if(!body){return;}"
                        "var all=document.querySelectorAll('div,section,aside,a,span,button,iframe,ins');"
                        "for(var i=0;i<all.length;i++){"
                        "var el=all[i];if(!el.isConnected){continue;}"
                        "var text=el.innerText||el.textContent||'';"
                        "if(!text||text.length>400||!ad.test(text)){continue;}"
                        "var root=el;var node=el;"
                        "for(var steps=0;node&&node!==body&&steps<8;steps++){"
                        "var pos=window.getComputedStyle(node).position;"
                        "if(pos==='fixed'||pos==='absolute'){root=node;}"
                        "node=node.parentElement;}"
                        "if(root!==body&&!root.querySelector('video')){root.remove();}"
                        "}"
                        "document.documentElement.style.overflow='';body.style.overflow='';"
                        "}catch(e){}}"
                        "var pending=false;"
                        "function schedule(){if(pending){return;}pending=true;setTimeout(function(){pending=false;sweep();},250);}"
                        "sweep();"
                        "try{new MutationObserver(schedule).observe(document,{childList:true,subtree:true});}catch(e){}"
                        "setInterval(sweep,1500);"
                        "}catch(e){}})();")},
    };
    return scripts;
}

QList<EmbedUserScript> prepareDesktopEmbedInitialUserScripts(const std::optional<ConfigModel> &config, const QString &linkUrl)
{
    // A new list is built for each call, so appending the configured script leaves the shared
    // built-in list unchanged.
    QList<EmbedUserScript> scripts{{QStringLiteral("orvane-base-style"), embed_scripts::baseStyle()}};
    scripts << antiAdUserScripts();
    if (const auto adBlock = prepareDesktopEmbedAdBlockScript(config, linkUrl))
        scripts << EmbedUserScript{QStringLiteral("orvane-configured-adblock"), *adBlock};
    return scripts;
}

// Pausing alone would leave the media attached, so `src` is removed and `load()` resets the
// element. Frames are sent to about:blank because a script cannot reach into a frame of another
// origin. Each element has its own try, so one failure does not keep the rest playing.
QString embed_scripts::stopPlayback()
{
    return QStringLiteral(
        "(function(){try{"
        "document.querySelectorAll('video,audio').forEach(function(m){try{m.pause();m.removeAttribute('src');m.load();}catch(e){}});"
        "document.querySelectorAll('iframe').forEach(function(f){try{f.src='about:blank';}catch(e){}});"
        "if(window.stop){window.stop();}"
        "}catch(e){}})();");
}

// The style is inline and there is no script, so showing this page fetches nothing further.
QString embed_scripts::blankDocument()
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                          "<style>html,body{width:100%;height:100%;margin:0;overflow:hidden;background:#000;}</style>"
                          "</head><body></body></html>");
}

} // namespace orvane
