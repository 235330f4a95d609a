// The web screens' pure rules as tables: where an embed link's page lives, the navigation rule, the
// 16:9 box, script preparation and key matching, Base64 decoding, YouTube ids, the console protocol
// and colours; and the embed and YouTube controllers' timing rules against a scripted web view.

#include "features/web/desktop_embed_page.h"
#include "features/web/desktop_youtube_page.h"
#include "features/web/embed_rules.h"
#include "features/web/embed_scripts.h"
#include "features/web/youtube_player_view.h"

#include "await.h"

#include <QSignalSpy>
#include <QTest>

using namespace orvane;

namespace {

using OptText = std::optional<QString>;

// Wraps a literal so that a table cell has exactly the type of its OptText column. Qt Test checks
// each cell's type against its column, so a bare string literal would be stored as a QString and
// rejected.
OptText opt(const char *text) { return QString::fromUtf8(text); }

CustomScript entry(const QString &key, const QString &value) { return CustomScript{key, value}; }

// Builds a configuration holding just these entries. The list order is kept, and it matters: the
// ad-block script is joined in that order.
ConfigModel configWith(QList<CustomScript> scripts)
{
    ConfigModel config;
    config.customScripts = std::move(scripts);
    return config;
}

// Encodes the UTF-8 bytes of the text, so non-Latin letters survive. Base64 output is plain ASCII,
// which is why fromLatin1 loses nothing. Example: "mark();" becomes "bWFyaygpOw==".
QString b64(const QString &text) { return QString::fromLatin1(text.toUtf8().toBase64()); }

// A web view that records what it is asked and answers scripts from a rule.
class ScriptedWebView : public WebViewController
{
public:
    // Holds page loads of both kinds in call order. An HTML load is written as "html:<base
    // address>:<markup>", so one list shows which kind of load came when.
    QStringList loads;
    // Grows in loadUrl only. Its indexes match those of loads just as long as no HTML load has
    // been made.
    QStringList referers;
    QStringList scripts;
    // Decides the result of evaluate. The default reports a script that ran and gave no value.
    // Tests replace it before webViewCreated, so that the first injection already sees the new
    // rule.
    std::function<ScriptResult(const QString &)> answer = [](const QString &) { return ScriptResult{true, false, {}, {}}; };

    void loadUrl(const QString &url, const QString &referer) override
    {
        loads << url;
        referers << referer;
    }
    void loadHtml(const QString &html, const QString &baseUrl) override { loads << QStringLiteral("html:%1:%2").arg(baseUrl, html); }
    // The source is taken by value because a coroutine may outlive the caller's argument. The body
    // records the text first and never suspends, so scripts are listed in the order they were
    // asked for.
    QCoro::Task<ScriptResult> evaluate(QString source) override
    {
        scripts << source;
        co_return answer(source);
    }
    // Shares the list with evaluate, so a count or size covers both ways of running a script.
    void evaluateAndForget(const QString &source) override { scripts << source; }
    // Counts exact matches of the whole source; a script that merely contains the text is not
    // counted. The cast to int lets QCOMPARE take plain integer literals, since it needs the same
    // type on both sides.
    int count(const QString &source) const { return int(scripts.count(source)); }
};

LinkModel linkTo(const QString &url)
{
    LinkModel link;
    link.url = url;
    return link;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test itself: it fills the table for the slot of the same name, which then runs once per
// row. A new test must be declared here, or it will not run.
class TestWebRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initialUrlAndHost_data();
    void initialUrlAndHost();
    void normalisation();
    void navigationRule_data();
    void navigationRule();
    void viewBox();
    void adBlockScripts();
    void initialUserScripts();
    void linkScripts();
    void base64Decoding();
    void extractId_data();
    void extractId();
    void consoleLines_data();
    void consoleLines();
    void consoleCallbacks();
    void colours();
    void timeRounding();
    void playerDocumentsCarryTheIdSafely();

    void blankUrlShowsInvalidUrl();
    void initialContentAndReferer();
    void redirectRecoveryIsThrottled();
    void progressBelowFullKeepsLoading();
    void injectionVerifiesAndRetries();
    void unavailableEvaluationIsRememberedOnce();
    void leavingStopsOnceThenBlanks();
    void controlsHideAfterFourSeconds();

    void skipsGatherIntoOneSeek();
    void skipsNeedADuration();
    void controlsVisibilityRules();
    void windowTransitionsResumePlay();
    void keys();
};

// Each row gives the link text, the page address expected from it and that page's host. When no
// page can be found, the address is empty and the host is an empty string, not an error.
void TestWebRules::initialUrlAndHost_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptText>("url");
    QTest::addColumn<QString>("host");
    // The text is trimmed, scheme and host are lower-cased, and "#top" is dropped, while the path
    // and the query "?x=1" are kept.
    QTest::newRow("plain address keeps no fragment")
        << "  HTTPS://Stream.Example.com/live/1?x=1#top " << opt("https://stream.example.com/live/1?x=1") << "stream.example.com";
    // Attribute matching must cope with hand-written markup: an upper-case name, spaces around the
    // equals sign and single quotes. The fragment is cut from a found address as well.
    QTest::newRow("snippet frame") << R"(<div><iframe width="100%" SRC = 'https://Player.Example.net/e/abc#frag'></iframe></div>)"
                                   << opt("https://player.example.net/e/abc") << "player.example.net";
    // Position in the text decides, not the kind of tag: the href comes earlier than the iframe's
    // src, so it wins.
    QTest::newRow("first of src and href") << R"(<a href="http://one.example/a">x</a><iframe src="https://two.example/b">)"
                                           << opt("http://one.example/a") << "one.example";
    QTest::newRow("an address without a host names no page")
        << R"(<iframe src="https:///1#t"></iframe><a href="https://real.example/p">)" << opt("https://real.example/p") << "real.example";
    // An address needs its own scheme. Both "/player.html" and "//cdn.example/x" depend on a
    // surrounding page, and a snippet has none.
    QTest::newRow("relative only") << R"(<iframe src="/player.html"></iframe><a href='//cdn.example/x'>)" << OptText() << "";
    QTest::newRow("blank") << "   " << OptText() << "";
    // Text that does not start as an http or https address is searched as markup. This one has no
    // src or href, so it names no page.
    QTest::newRow("ftp address is markup") << "ftp://files.example/x" << OptText() << "";
}

void TestWebRules::initialUrlAndHost()
{
    QFETCH(QString, text);
    QFETCH(OptText, url);
    QFETCH(QString, host);
    QCOMPARE(inferDesktopEmbedInitialUrl(text), url);
    QCOMPARE(inferDesktopEmbedInitialHost(text), host);
}

// Covers both outcomes of normalising: missing or blank text gives no address, and other text
// gives at least its trimmed self.
void TestWebRules::normalisation()
{
    QCOMPARE(normalizeDesktopEmbedUrl(std::nullopt), OptText());
    QCOMPARE(normalizeDesktopEmbedUrl(QStringLiteral("  \t")), OptText());
    // Only scheme and host lose their case. The path "/P" keeps its capital, because paths can be
    // case-sensitive on a server, and the query stays while "#f" goes.
    QCOMPARE(normalizeDesktopEmbedUrl(QStringLiteral(" HTTP://A.Example/P?q#f ")), OptText(QStringLiteral("http://a.example/P?q")));
    // Text that is no web address is not an error; it comes back trimmed and otherwise unchanged.
    QCOMPARE(normalizeDesktopEmbedUrl(QStringLiteral(" not an address ")), OptText(QStringLiteral("not an address")));
    QCOMPARE(normalizeDesktopEmbedUrl(QStringLiteral("about:blank")), OptText(QStringLiteral("about:blank")));
}

// Each row sets the page's starting host and address, whether it has loaded, and one navigation:
// main frame or not, link or not, and its target. The last column says whether that navigation
// must be blocked.
void TestWebRules::navigationRule_data()
{
    QTest::addColumn<QString>("initialHost");
    QTest::addColumn<OptText>("initialUrl");
    QTest::addColumn<bool>("pageLoaded");
    QTest::addColumn<bool>("mainFrame");
    QTest::addColumn<bool>("linkActivation");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("blocked");
    const OptText page(QStringLiteral("https://s.example/live/1"));
    // The fragment is left out of the comparison, so a jump within the same page stays allowed
    // even after loading.
    QTest::newRow("other fragment") << "s.example" << page << true << true << false << "https://s.example/live/1#t=30" << false;
    // Sharing the host is not enough. The path must match too, or a page could be replaced by
    // another one from the same site.
    QTest::newRow("same host other path") << "s.example" << page << false << true << false << "https://s.example/ads" << true;
    QTest::newRow("other host") << "s.example" << page << false << true << false << "https://ads.example/live/1" << true;
    QTest::newRow("host differs only in case") << "S.Example" << page << false << true << false << "https://s.example/live/1" << false;
    // The main-frame test comes before the others: this row is a link, after loading, to a foreign
    // host, and is still allowed because it happens in a sub-frame.
    QTest::newRow("sub-frame anywhere") << "s.example" << page << true << false << true << "https://ads.example/x" << false;
    // Once the page has loaded, a main-frame link is blocked even when it leads to the page's own
    // address. The next row differs only in pageLoaded and is allowed.
    QTest::newRow("link after load") << "s.example" << page << true << true << true << "https://s.example/live/1" << true;
    QTest::newRow("link before load") << "s.example" << page << false << true << true << "https://s.example/live/1" << false;
    // A snippet without an address gives nothing to compare a target with, so a redirect passes
    // even after loading. The last row shows that the link rule still holds for such a snippet.
    QTest::newRow("markup without address: redirect") << "" << OptText() << true << true << false << "https://ads.example/" << false;
    // The engine's own spelling of the same address, and a server's slash or https upgrade, stay allowed.
    const OptText bare(QStringLiteral("http://h.example:8080?page=1"));
    QTest::newRow("empty path written as /") << "h.example" << bare << false << true << false << "http://h.example:8080/?page=1" << false;
    // Port 443 is what https uses when none is written, so both spellings name the same page. The
    // next row checks the same for http and port 80.
    QTest::newRow("default https port") << "s.example" << OptText(QStringLiteral("https://s.example:443/live/1")) << false << true << false
                                        << "https://s.example/live/1" << false;
    QTest::newRow("default http port") << "s.example" << OptText(QStringLiteral("http://s.example:80/live/1")) << false << true << false
                                       << "http://s.example/live/1" << false;
    QTest::newRow("added slash") << "s.example" << page << false << true << false << "https://s.example/live/1/" << false;
    QTest::newRow("upgrade to https") << "s.example" << OptText(QStringLiteral("http://s.example/live/1")) << false << true << false
                                      << "https://s.example/live/1" << false;
    // The scheme rule works one way: http may become https, as in the row above, but https may not
    // fall back to http.
    QTest::newRow("downgrade to http") << "s.example" << page << false << true << false << "http://s.example/live/1" << true;
    // The host is equal and only the port differs, 8080 against 8081, which makes it another page.
    // The query counts in the same way in the next row.
    QTest::newRow("other port") << "h.example" << bare << false << true << false << "http://h.example:8081/?page=1" << true;
    QTest::newRow("other query") << "h.example" << bare << false << true << false << "http://h.example:8080/?page=2" << true;
    QTest::newRow("markup without address: link after load") << "" << OptText() << true << true << true << "https://ads.example/" << true;
}

void TestWebRules::navigationRule()
{
    QFETCH(QString, initialHost);
    QFETCH(OptText, initialUrl);
    QFETCH(bool, pageLoaded);
    QFETCH(bool, mainFrame);
    QFETCH(bool, linkActivation);
    QFETCH(QString, target);
    QFETCH(bool, blocked);
    // The host is derived from the target as QUrl reads it, which lower-cases it. In the row with
    // "S.Example" the rule itself must therefore ignore case when it compares hosts.
    const EmbedNavigation navigation{mainFrame, linkActivation, QUrl(target).host(), target};
    QCOMPARE(shouldBlockDesktopEmbedNavigation(initialHost, pageLoaded, initialUrl, navigation), blocked);
}

// The box is the largest 16:9 rectangle that fits the space, so either height or width sets the
// limit.
void TestWebRules::viewBox()
{
    // Height is the limit here: 700 * 16 / 9 is about 1244.4, which fits within 1600. The width is
    // not a whole number, hence the rounding before the comparison.
    const QSizeF wide = desktopEmbedViewSize({1600, 700});
    QCOMPARE(qRound(wide.width()), 1244);
    QCOMPARE(wide.height(), 700.0);
    // Width is the limit here: 1000 * 9 / 16 = 562.5, which fits within 900.
    QCOMPARE(desktopEmbedViewSize({1000, 900}), QSizeF(1000, 562.5));
    // With no width there is no box at all; the height becomes 0 too instead of staying at 500.
    QCOMPARE(desktopEmbedViewSize({0, 500}), QSizeF(0, 0));
}

void TestWebRules::adBlockScripts()
{
    const QString page = QStringLiteral("https://Streams.Example/live");
    // Generic and host entries both count, in list order; keys are trimmed and lower-cased; blank
    // values and other hosts add nothing; values may be Base64.
    const auto config = configWith({entry(QStringLiteral(" DESKTOP_EMBED_ADBLOCK "), QStringLiteral("generic();")),
                                    entry(QStringLiteral("desktop_embed_adblock"), QStringLiteral("   ")),
                                    entry(QStringLiteral("desktop_embed_adblock:other.example"), QStringLiteral("other();")),
                                    entry(QStringLiteral("desktop_embed_adblock:streams.example"), b64(QStringLiteral(" host(); "))),
                                    entry(QStringLiteral("desktop_embed_adblock"), QStringLiteral("again();"))});
    // Of the five entries the first, fourth and fifth remain. The fourth is decoded and then
    // trimmed from " host(); " to "host();". The lone semicolon between the parts ends a script
    // that lacks its own, so that it cannot run into the next one.
    QCOMPARE(prepareDesktopEmbedAdBlockScript(config, page), OptText(QStringLiteral("generic();\n;\nhost();\n;\nagain();")));
    // Markup has no host of its own: only the generic key applies.
    QCOMPARE(prepareDesktopEmbedAdBlockScript(config, QStringLiteral("<iframe src=\"https://streams.example/x\">")),
             OptText(QStringLiteral("generic();\n;\nagain();")));
    QCOMPARE(prepareDesktopEmbedAdBlockScript(std::nullopt, page), OptText());
    // When all matching values are blank the result is no script, not an empty one, the same as
    // without a configuration.
    QCOMPARE(prepareDesktopEmbedAdBlockScript(configWith({entry(QStringLiteral("desktop_embed_adblock"), QStringLiteral(" "))}), page),
             OptText());
}

// Checks the list of scripts and its order: the base style first, then the two built-in anti-ad
// scripts, then the configured ad-block script if there is one.
void TestWebRules::initialUserScripts()
{
    const auto without = prepareDesktopEmbedInitialUserScripts(std::nullopt, QStringLiteral("https://s.example/"));
    QCOMPARE(without.size(), 3);
    QCOMPARE(without[0].source, embed_scripts::baseStyle());
    QCOMPARE(without.mid(1), antiAdUserScripts());
    const auto with = prepareDesktopEmbedInitialUserScripts(
        configWith({entry(QStringLiteral("desktop_embed_adblock"), QStringLiteral("block();"))}), QStringLiteral("https://s.example/"));
    // The configured script is added at the end, so the three built-in ones keep their places.
    QCOMPARE(with.size(), 4);
    QCOMPARE(with.last().source, QStringLiteral("block();"));
    // Made once and shared.
    QCOMPARE(&antiAdUserScripts(), &antiAdUserScripts());
}

// A link's script field is either the name of a configured entry or the script itself. The name is
// looked up first, and the text is used as it stands if that yields nothing.
void TestWebRules::linkScripts()
{
    const auto config =
        configWith({entry(QStringLiteral("mark"), b64(QStringLiteral("mark();"))), entry(QStringLiteral("empty"), QStringLiteral("  ")),
                    entry(QStringLiteral("desktop_embed_adblock"), QStringLiteral("generic();"))});
    // The name is trimmed before the lookup, and the value found is decoded from Base64.
    QCOMPARE(prepareDesktopEmbedScript(config, QStringLiteral(" mark ")), OptText(QStringLiteral("mark();")));
    // An entry with an empty value, or no entry: the text itself, not decoded.
    QCOMPARE(prepareDesktopEmbedScript(config, QStringLiteral("empty")), OptText(QStringLiteral("empty")));
    QCOMPARE(prepareDesktopEmbedScript(std::nullopt, QStringLiteral("document.title='x';")),
             OptText(QStringLiteral("document.title='x';")));
    // Named scripts compare exactly.
    QCOMPARE(prepareDesktopEmbedScript(config, QStringLiteral("DESKTOP_EMBED_ADBLOCK")), OptText(QStringLiteral("DESKTOP_EMBED_ADBLOCK")));
    // Blank text and a missing script both mean that there is nothing to run.
    QCOMPARE(prepareDesktopEmbedScript(config, QStringLiteral("   ")), OptText());
    QCOMPARE(prepareDesktopEmbedScript(config, std::nullopt), OptText());
}

// Decoding is a guess that must fail harmlessly: a value is replaced only if it is well-formed
// Base64 whose bytes are valid UTF-8, and otherwise stays as it was.
void TestWebRules::base64Decoding()
{
    QCOMPARE(decodeDesktopCustomScriptValue(b64(QStringLiteral("alert('မြန်မာ');"))), QStringLiteral("alert('မြန်မာ');"));
    // Script text is not Base64 (spaces, parentheses), and bytes that are not UTF-8 are not text.
    QCOMPARE(decodeDesktopCustomScriptValue(QStringLiteral("var a = (1);")), QStringLiteral("var a = (1);"));
    // "test" is well-formed Base64 and decodes to the bytes B5 EB 2D. B5 cannot start a UTF-8
    // character, so the word is kept as plain text.
    QCOMPARE(decodeDesktopCustomScriptValue(QStringLiteral("test")), QStringLiteral("test"));
    // "YWJj" alone would decode to "abc". The extra "=" makes the length five and the padding
    // wrong, so the decoding has to be strict to leave this alone.
    QCOMPARE(decodeDesktopCustomScriptValue(QStringLiteral("YWJj=")), QStringLiteral("YWJj="));
    QCOMPARE(decodeDesktopCustomScriptValue(QStringLiteral("မြန်မာ")), QStringLiteral("မြန်မာ"));
}

// An id is eleven characters after a known marker in the address. The rows cover the markers,
// their priority, the length and the case.
void TestWebRules::extractId_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptText>("id");
    QTest::newRow("watch") << "https://www.youtube.com/watch?v=M7lc1UVf-VE&t=10" << opt("M7lc1UVf-VE");
    QTest::newRow("short link") << "https://youtu.be/dQw4w9WgXcQ?si=x" << opt("dQw4w9WgXcQ");
    // Both forms are present, and the query parameter is preferred although it comes later in the
    // text.
    QTest::newRow("v= wins over embed/") << "https://www.youtube.com/embed/AAAAAAAAAAA?v=BBBBBBBBBBB" << opt("BBBBBBBBBBB");
    QTest::newRow("embed") << "https://www.youtube-nocookie.com/embed/M7lc1UVf-VE" << opt("M7lc1UVf-VE");
    QTest::newRow("/v/") << "https://www.youtube.com/v/M7lc1UVf-VE" << opt("M7lc1UVf-VE");
    QTest::newRow("shorts") << "https://www.youtube.com/shorts/ab_cd-EF123" << opt("ab_cd-EF123");
    QTest::newRow("ten characters") << "https://www.youtube.com/watch?v=M7lc1UVf-V" << OptText();
    // Only the first eleven characters are taken, so the trailing "X" is dropped. Ten characters,
    // as in the row above, are too few and give no id.
    QTest::newRow("twelve characters") << "https://www.youtube.com/watch?v=M7lc1UVf-VEX" << opt("M7lc1UVf-VE");
    // The markers are matched as written, in lower case. The address is not normalised first, so
    // an upper-case host gives no id.
    QTest::newRow("case matters") << "https://YOUTU.BE/dQw4w9WgXcQ" << OptText();
    QTest::newRow("no id") << "https://www.youtube.com/channel/x" << OptText();
}

void TestWebRules::extractId()
{
    QFETCH(QString, text);
    QFETCH(OptText, id);
    QCOMPARE(DesktopYouTubePage::extractId(text), id);
}

// An empty event marks a line that must be rejected; the two numbers of such a row are
// placeholders that are not compared.
void TestWebRules::consoleLines_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("event");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("current");
    // Only whole lines of the app's own document count: its prefix, a known event, two plain numbers.
    const QString p = QStringLiteral("orvane-0123456789abcdef ");
    // The line gives the duration first and the current time second, both in seconds.
    QTest::newRow("time update") << p + QLatin1StringView("onTimeUpdate: (212.500, 3.250) {}") << "onTimeUpdate" << 212.5 << 3.25;
    QTest::newRow("whole numbers") << p + QLatin1StringView("onPause: (60, 12) {}") << "onPause" << 60.0 << 12.0;
    QTest::newRow("no prefix") << "onTimeUpdate: (212.5, 3.25) {}"
                               << "" << 0.0 << 0.0;
    QTest::newRow("another prefix") << "orvane-ffffffffffffffff onPlay: (1, 2) {}"
                                    << "" << 0.0 << 0.0;
    // The prefix must stand at the very start of the message. Finding it somewhere inside is not
    // enough, and neither is a valid line followed by more text, as in the next row.
    QTest::newRow("text before") << QLatin1StringView("log: ") + p + QLatin1StringView("onPause: (60, 12) {}") << "" << 0.0 << 0.0;
    QTest::newRow("text after") << p + QLatin1StringView("onPause: (60, 12) {} trailing") << "" << 0.0 << 0.0;
    // Each half would be accepted alone. Together they are rejected as a whole, so one message
    // never yields two events or just the first of them.
    QTest::newRow("two lines") << p + QLatin1StringView("onPlay: (1, 2) {}\n") + p + QLatin1StringView("onPause: (3, 4) {}") << "" << 0.0
                               << 0.0;
    QTest::newRow("unknown event") << p + QLatin1StringView("onSeek: (1, 2) {}") << "" << 0.0 << 0.0;
    // Numbers are digits with an optional fraction. Exponents, NaN and signs are refused by form,
    // before their value matters.
    QTest::newRow("exponent") << p + QLatin1StringView("onTimeUpdate: (212.5, 1e-7) {}") << "" << 0.0 << 0.0;
    QTest::newRow("NaN") << p + QLatin1StringView("onReady: (NaN, 0) {}") << "" << 0.0 << 0.0;
    QTest::newRow("negative") << p + QLatin1StringView("onReady: (-1, 0) {}") << "" << 0.0 << 0.0;
    // The form is right, but 400 digits exceed what a double can hold, about 1.8e308. A check of
    // the form alone would let it through.
    QTest::newRow("400 digits") << p + QLatin1StringView("onReady: (") + QString(400, QLatin1Char('9')) + QLatin1StringView(", 0) {}") << ""
                                << 0.0 << 0.0;
    QTest::newRow("beyond the range") << p + QLatin1StringView("onReady: (999999999999, 0) {}") << "" << 0.0 << 0.0;
    // The limit of 100000000 seconds is itself still accepted. The row above, with 999999999999,
    // lies beyond it.
    QTest::newRow("at the range") << p + QLatin1StringView("onReady: (100000000, 0) {}") << "onReady" << 1e8 << 0.0;
    QTest::newRow("no braces") << p + QLatin1StringView("onReady: (1, 0)") << "" << 0.0 << 0.0;
    QTest::newRow("api warning") << "Unrecognized feature: 'web-share'."
                                 << "" << 0.0 << 0.0;
}

void TestWebRules::consoleLines()
{
    QFETCH(QString, message);
    QFETCH(QString, event);
    QFETCH(double, duration);
    QFETCH(double, current);
    const auto line = YoutubePlayerBridge::parseConsoleLine(message, QStringLiteral("orvane-0123456789abcdef "));
    // A rejected line must give an empty result. The check below it guards the access to the
    // result, which is valid only for accepted lines.
    QCOMPARE(line.has_value(), !event.isEmpty());
    if (line) {
        QCOMPARE(line->event, event);
        QCOMPARE(line->duration, duration);
        QCOMPARE(line->current, current);
    }
    // No prefix at all accepts nothing.
    QVERIFY(!YoutubePlayerBridge::parseConsoleLine(message, QString()));
}

void TestWebRules::consoleCallbacks()
{
    YoutubePlayerBridge bridge;
    bridge.options.consolePrefix = YoutubePlayerBridge::newConsolePrefix();
    // Each call must give a different prefix, so that lines written for one player document are
    // not taken for those of another.
    QVERIFY(bridge.options.consolePrefix != YoutubePlayerBridge::newConsolePrefix());
    QStringList calls;
    // Builds a callback that writes its name and both numbers into calls, for example
    // "time(212.5,3.25)". All five share one list, so the order between different events is
    // checked as well.
    auto record = [&calls](const char *name) {
        return [&calls, name](double d, double c) { calls << QStringLiteral("%1(%2,%3)").arg(QLatin1StringView(name)).arg(d).arg(c); };
    };
    bridge.callbacks = {record("ready"), record("play"), record("pause"), record("finish"), record("time")};
    // The lines deliberately start with a play event, before any ready event. onSeek and onBuffer
    // are mixed in as names that have no callback.
    for (const char *line : {"onPlay: (60, 0) {}", "onTimeUpdate: (212.5, 3.25) {}", "onSeek: (1, 2) {}", "onBuffer: (1, 2) {}",
                             "onPause: (60, 5) {}", "onFinish: (60, 60) {}", "onReady: (60, 0) {}"})
        bridge.onConsoleMessage(nullptr, bridge.options.consolePrefix + QString::fromLatin1(line));
    bridge.onConsoleMessage(nullptr, QStringLiteral("onPlay: (60, 0) {}")); // a line without the prefix
    // The first onPlay produces two calls, ready and then play: a player that reports playing is
    // ready, even if its own report comes late. onSeek, onBuffer and the line without a prefix add
    // nothing, and the later onReady is still passed on.
    const QStringList expected{QStringLiteral("ready(60,0)"), QStringLiteral("play(60,0)"),    QStringLiteral("time(212.5,3.25)"),
                               QStringLiteral("pause(60,5)"), QStringLiteral("finish(60,60)"), QStringLiteral("ready(60,0)")};
    QCOMPARE(calls, expected);
    // The documents write exactly the lines the parser takes.
    QVERIFY(bridge.buildHtmlContent().contains(YoutubePlayerBridge::reportStatement(bridge.options.consolePrefix)));
}

void TestWebRules::colours()
{
    QCOMPARE(YoutubePlayerBridge::colorToHex(Qt::black), QStringLiteral("#000000ff"));
    // The order is red, green, blue, alpha in lower-case digits, as CSS expects. QColor's own ARGB
    // name puts alpha first and would give a different colour.
    QCOMPARE(YoutubePlayerBridge::colorToHex(QColor(0x12, 0xAB, 0x0F, 0x80)), QStringLiteral("#12ab0f80"));
    YoutubePlayerBridge bridge;
    bridge.options.videoId = QStringLiteral("M7lc1UVf-VE");
    bridge.options.webOrigin = QStringLiteral("https://www.youtube.com");
    const QString html = bridge.buildHtmlContent();
    QVERIFY(html.contains(QStringLiteral("background-color: #000000ff")));
    QVERIFY(html.contains(QStringLiteral("src=\"https://www.youtube.com/iframe_api\"")));
    // These are the defaults of a bridge on which only the id and the origin were set: it plays at
    // once and shows no controls of the embedded player.
    QVERIFY(
        html.contains(QStringLiteral("autoplay: 1, loop: 0, mute: 0, controls: 0, rel: 0, modestbranding: 1, start: 0, enablejsapi: 1")));
}

// sec takes seconds and returns whole milliseconds, rounded: 3.2505 s becomes 3251 and 0.0005 s
// becomes 1.
void TestWebRules::timeRounding()
{
    QCOMPARE(DesktopYouTubePage::sec(3.2505), 3251);
    QCOMPARE(DesktopYouTubePage::sec(0.0005), 1);
    QCOMPARE(DesktopYouTubePage::sec(212.5), 212500);
    // Nothing that is not a finite time in range reaches the millisecond conversion.
    QCOMPARE(DesktopYouTubePage::sec(std::numeric_limits<double>::infinity()), 0);
    QCOMPARE(DesktopYouTubePage::sec(std::numeric_limits<double>::quiet_NaN()), 0);
    QCOMPARE(DesktopYouTubePage::sec(-5), 0);
    // Values that are too large are capped at 1e11 ms. That is 1e8 seconds, the same limit the
    // console parser accepts.
    QCOMPARE(DesktopYouTubePage::sec(1e300), qint64(1e11));
}

void TestWebRules::playerDocumentsCarryTheIdSafely()
{
    // The id reaches the page as a string literal, whatever it holds.
    DesktopYouTubePage page(QStringLiteral("x'</script><script>alert(1)//"), QStringLiteral("t"), nullptr,
                            {QStringLiteral("https://yt.example"), QStringLiteral("https://nc.example")});
    const QString html = page.nocookieHtml(QStringLiteral("orvane-1 "));
    QVERIFY(html.contains(YoutubePlayerBridge::reportStatement(QStringLiteral("orvane-1 "))));
    // The id holds a closing script tag. If it reached the markup unchanged, the HTML parser would
    // end the script there, even inside a JavaScript string.
    QVERIFY(!html.contains(QStringLiteral("</script><script>alert")));
    // The second of the two addresses given to the constructor is the one this document uses as
    // the player's host.
    QVERIFY(html.contains(QStringLiteral("host: \"https://nc.example\"")));
    QVERIFY(html.contains(QStringLiteral("<meta name=\"referrer\" content=\"strict-origin-when-cross-origin\">")));
    QVERIFY(html.contains(QStringLiteral("pointer-events: none")));
}

// --- The embed controller against a scripted web view ---

void TestWebRules::blankUrlShowsInvalidUrl()
{
    ScriptedWebView view;
    DesktopEmbedPage page(linkTo(QStringLiteral("   ")), nullptr, QStringLiteral(" Title "), nullptr);
    page.start();
    QCOMPARE(page.errorMessage(), QStringLiteral("Invalid URL"));
    QVERIFY(page.ready());
    QVERIFY(!page.loading());
    QCOMPARE(page.title(), QStringLiteral("Title"));
    // The view can arrive after start has already failed. Nothing must be loaded into it then.
    page.webViewCreated(&view);
    QVERIFY(view.loads.isEmpty());
}

void TestWebRules::initialContentAndReferer()
{
    LinkModel link = linkTo(QStringLiteral(" https://s.example/live#x "));
    link.referer = QStringLiteral("  https://ref.example/page  ");
    // A blank user agent counts as none, so the default is expected below.
    link.userAgent = QStringLiteral("  ");
    ScriptedWebView view;
    DesktopEmbedPage page(link, nullptr, {}, nullptr);
    page.start();
    QCOMPARE(page.userAgent(), DesktopEmbedPage::defaultUserAgent);
    // Two forms of the address exist side by side: the navigation rule uses the one without a
    // fragment, while the view is given the trimmed text with "#x" intact.
    QCOMPARE(page.initialUrl(), OptText(QStringLiteral("https://s.example/live")));
    page.webViewCreated(&view);
    QCOMPARE(view.loads, QStringList{QStringLiteral("https://s.example/live#x")});
    QCOMPARE(view.referers, QStringList{QStringLiteral("https://ref.example/page")});

    ScriptedWebView view2;
    DesktopEmbedPage snippet(linkTo(QStringLiteral("<iframe src=\"https://p.example/e\"></iframe>")), nullptr, {}, nullptr);
    snippet.start();
    snippet.webViewCreated(&view2);
    // A snippet is loaded as HTML on about:blank. Its starting host comes from the frame inside
    // it, so the navigation rule still has something to compare.
    QCOMPARE(view2.loads, QStringList{QStringLiteral("html:about:blank:<iframe src=\"https://p.example/e\"></iframe>")});
    QCOMPARE(snippet.initialHost(), QStringLiteral("p.example"));
}

void TestWebRules::redirectRecoveryIsThrottled()
{
    ScriptedWebView view;
    DesktopEmbedPage page(linkTo(QStringLiteral("https://s.example/live")), nullptr, {}, nullptr);
    // The recovery wait is cut to 20 ms to keep the test quick. The throttle stays far longer, at
    // 400 ms, so that both blocked navigations below fall inside it.
    page.setTiming({.hideAfter = std::chrono::milliseconds(4000),
                    .recoveryWait = std::chrono::milliseconds(20),
                    .recoveryThrottle = std::chrono::milliseconds(400)});
    page.start();
    page.webViewCreated(&view);
    page.loadStopped({});
    const NavigationAction away{QStringLiteral("https://ads.example/x"), QStringLiteral("ads.example"), true, false};
    // False tells the view not to follow the navigation. The load that brings the page back comes
    // later, after the recovery wait.
    QVERIFY(!page.shouldOverrideUrlLoading(away));
    QVERIFY(!page.shouldOverrideUrlLoading(away));
    // One first load plus one recovery. The 100 ms wait after it is longer than the recovery wait,
    // so a second recovery would show up in the count.
    QTRY_COMPARE(view.loads.size(), 2);
    QTest::qWait(100);
    QCOMPARE(view.loads.size(), 2); // the second one fell inside the throttle
    QVERIFY(page.loading());
    // Reload clears the throttle: a blocked navigation right after it recovers again.
    page.reload();
    // Reload loads at once, without the recovery wait. The next blocked navigation then brings the
    // fourth load although the 400 ms may not be over.
    QCOMPARE(view.loads.size(), 3);
    QVERIFY(!page.shouldOverrideUrlLoading(away));
    QTRY_COMPARE(view.loads.size(), 4);
    // Sub-frames are never judged.
    QVERIFY(page.shouldOverrideUrlLoading({QStringLiteral("https://ads.example/x"), QStringLiteral("ads.example"), false, true}));
}

void TestWebRules::progressBelowFullKeepsLoading()
{
    ScriptedWebView view;
    DesktopEmbedPage page(linkTo(QStringLiteral("https://s.example/live")), nullptr, {}, nullptr);
    page.start();
    page.webViewCreated(&view);
    page.loadStarted({});
    // 99 percent is not enough to end the loading state; only 100 does, and it marks the page as
    // loaded in the same step.
    page.progressChanged(99);
    QVERIFY(page.loading());
    QVERIFY(!page.pageLoaded());
    page.progressChanged(100);
    QVERIFY(!page.loading());
    QVERIFY(page.pageLoaded());
    // The style is injected asynchronously after the page has loaded, so the check polls instead
    // of looking once.
    QTRY_VERIFY(view.count(embed_scripts::baseStyle()) >= 1);
    // A main-frame error shows the card; sub-resource errors do not.
    page.receivedError(false, QStringLiteral("sub"));
    QVERIFY(!page.hasError());
    page.receivedError(true, QStringLiteral("net::ERR_CONNECTION_REFUSED"));
    QCOMPARE(page.errorMessage(), QStringLiteral("net::ERR_CONNECTION_REFUSED"));
}

void TestWebRules::injectionVerifiesAndRetries()
{
    // Waits of a few milliseconds let all six attempts of the failing case finish within the
    // polling time.
    const DesktopEmbedPage::Timing fast{.hideAfter = std::chrono::milliseconds(4000),
                                        .verificationWait = std::chrono::milliseconds(5),
                                        .retryBase = std::chrono::milliseconds(5),
                                        .retryStep = std::chrono::milliseconds(1)};
    const QString verification = QString::fromLatin1(embed_scripts::verification);
    // First the verification confirms the script at once, then it never does. The first case must
    // stop after one attempt, the second after six.
    for (const bool marks : {true, false}) {
        LinkModel link = linkTo(QStringLiteral("https://s.example/live"));
        link.customScript = QStringLiteral("window.mark();");
        ScriptedWebView view;
        DesktopEmbedPage page(link, nullptr, {}, nullptr);
        page.setTiming(fast);
        page.start();
        // Only the verification script gets a value. The others run successfully without one, so
        // the outcome depends on the verification alone.
        view.answer = [&](const QString &source) {
            return ScriptResult{true, false, source == verification ? QVariant(marks) : QVariant(), {}};
        };
        page.webViewCreated(&view);
        page.loadStopped({});
        QTRY_COMPARE(view.count(verification), marks ? 1 : 6);
        // Leaves time for a surplus attempt to appear, so that the counts below prove that the
        // retries have ended.
        QTest::qWait(50);
        QCOMPARE(view.count(QStringLiteral("window.mark();")), marks ? 1 : 6);
        // Base style before and after the script, and again before each verification.
        QCOMPARE(view.count(embed_scripts::baseStyle()), 1 + 3 * (marks ? 1 : 6));
    }
    // A newer load supersedes a running injection.
    LinkModel link = linkTo(QStringLiteral("https://s.example/live"));
    link.customScript = QStringLiteral("window.mark();");
    ScriptedWebView view;
    DesktopEmbedPage page(link, nullptr, {}, nullptr);
    page.setTiming({.hideAfter = std::chrono::milliseconds(4000), .verificationWait = std::chrono::milliseconds(100)});
    page.start();
    page.webViewCreated(&view);
    page.loadStopped({});
    // The first run must have injected its script and be in its 100 ms verification wait before
    // the second load event arrives; otherwise nothing would be superseded.
    QTRY_COMPARE(view.count(QStringLiteral("window.mark();")), 1);
    page.loadStopped({});
    QTest::qWait(400);
    QCOMPARE(view.count(verification), 1); // only the newer run verified
}

void TestWebRules::unavailableEvaluationIsRememberedOnce()
{
    LinkModel link = linkTo(QStringLiteral("https://s.example/live"));
    link.customScript = QStringLiteral("window.mark();");
    ScriptedWebView view;
    DesktopEmbedPage page(link, nullptr, {}, nullptr);
    page.start();
    // The script did not run and evaluation is reported as unavailable, which is different from a
    // script that failed.
    view.answer = [](const QString &) { return ScriptResult{false, true, {}, QStringLiteral("not implemented")}; };
    page.webViewCreated(&view);
    page.loadStopped({});
    QTest::qWait(50);
    page.loadStopped({});
    QTest::qWait(50);
    // Evaluation was tried once, found missing, and never tried again.
    QCOMPARE(view.scripts.size(), 1);
}

void TestWebRules::leavingStopsOnceThenBlanks()
{
    ScriptedWebView view;
    DesktopEmbedPage page(linkTo(QStringLiteral("https://s.example/live")), nullptr, {}, nullptr);
    page.start();
    page.webViewCreated(&view);
    // The spy must exist before the key is handled, because it records only signals sent after its
    // creation.
    QSignalSpy leave(&page, &DesktopEmbedPage::leaveRequested);
    QVERIFY(page.handleKey(Qt::Key_Escape));
    QTRY_COMPARE(leave.count(), 1);
    // Playback is stopped by script first, and then the document is replaced by an empty page, so
    // that nothing goes on playing behind the closed screen.
    QCOMPARE(view.count(embed_scripts::stopPlayback()), 1);
    QVERIFY(view.loads.last().startsWith(QStringLiteral("html:about:blank:<!DOCTYPE html>")));
    QVERIFY(page.stopped());
    // Afterwards nothing changes state or reloads.
    page.loadStarted({});
    page.receivedError(true, QStringLiteral("late"));
    QVERIFY(!page.hasError());
    const auto loads = view.loads.size();
    page.reload();
    QCOMPARE(view.loads.size(), loads);
    // Closing after Escape must not run the stop script a second time; both ways out share the
    // same stopped state.
    page.close();
    QCOMPARE(view.count(embed_scripts::stopPlayback()), 1);
    // A stopped page no longer claims keys, so Space is left to whoever handles it next.
    QVERIFY(!page.handleKey(Qt::Key_Space));
}

void TestWebRules::controlsHideAfterFourSeconds()
{
    DesktopEmbedPage page(linkTo(QStringLiteral("https://s.example/live")), nullptr, {}, nullptr);
    // The delay is shortened from its normal length to 80 ms, and this is done before start, so
    // that the first countdown already uses it.
    page.setTiming({.hideAfter = std::chrono::milliseconds(80)});
    page.start();
    QVERIFY(page.controlsVisible());
    QTRY_VERIFY(!page.controlsVisible());
    page.show();
    QVERIFY(page.controlsVisible());
    QTRY_VERIFY(!page.controlsVisible());
}

// --- The YouTube controller against a scripted web view ---

namespace {
// Shared start for the tests below: a started page whose player document is already loaded. The
// view is declared before the page so that it is destroyed after it, since the page keeps using
// it.
struct YoutubeFixture
{
    ScriptedWebView view;
    DesktopYouTubePage page{QStringLiteral("M7lc1UVf-VE"),
                            QStringLiteral("Clip"),
                            nullptr,
                            {QStringLiteral("https://yt.example"), QStringLiteral("https://nc.example")}};
    YoutubeFixture()
    {
        // The tests below depend on these lengths: their fixed waits, such as 250 ms against the
        // 150 ms here, are chosen to outlast them. Change both together.
        page.setTiming({std::chrono::milliseconds(150), std::chrono::milliseconds(60), std::chrono::milliseconds(60)});
        page.start();
        page.loadNocookiePlayer(&view, QStringLiteral("orvane-1 "));
    }
    // Matches by part of the text, so a seek to any position is found, in the order sent.
    QStringList seeks() const { return view.scripts.filter(QStringLiteral("player.seekTo(")); }
};
} // namespace

void TestWebRules::skipsGatherIntoOneSeek()
{
    YoutubeFixture f;
    QCOMPARE(f.view.loads.size(), 1);
    QVERIFY(f.view.loads.first().startsWith(QStringLiteral("html:https://nc.example/:")));
    // Supplies the duration and the position that the skips start from. Without such a report they
    // are refused, as skipsNeedADuration shows.
    f.page.onPlay(212.5, 40.7);
    QSignalSpy changes(&f.page, &DesktopYouTubePage::changed);
    QStringList labels;
    connect(&f.page, &DesktopYouTubePage::changed, &f.page, [&] { labels << f.page.seekLabel(); });
    f.page.seek(10);
    f.page.seek(10);
    f.page.seek(10);
    QCOMPARE(f.page.seekLabel(), QStringLiteral("+30s"));
    QVERIFY(labels.contains(QStringLiteral("+10s")) && labels.contains(QStringLiteral("+20s")));
    // Nothing has been sent yet: skips add up first, and the sum goes out as one seek after the
    // last of them.
    QVERIFY(f.seeks().isEmpty());
    QTRY_COMPARE(f.seeks().size(), 1);
    // 40.7 + 30 = 70.7, sent as the whole second 70.
    QCOMPARE(f.seeks().first(), QStringLiteral("player && player.seekTo && player.seekTo(70, true);"));
    // The position moves to the target at once, without waiting for the player to report it. The
    // next skips therefore count from 70 s.
    QCOMPARE(f.page.position(), 70000);
    QVERIFY(!f.page.seekVisible());

    // Right then left: 0s, and the current whole second.
    f.page.seek(10);
    // The sum is 0, but the gathered skip is still carried out and sends a seek to 70.
    f.page.seek(-10);
    QCOMPARE(f.page.seekLabel(), QStringLiteral("0s"));
    QTRY_COMPARE(f.seeks().size(), 2);
    QCOMPARE(f.seeks().last(), QStringLiteral("player && player.seekTo && player.seekTo(70, true);"));

    // Clamped at both ends.
    f.page.onTimeUpdate(212.5, 4.7);
    f.page.seek(-10);
    // The label shows what was asked for, not what is possible: it says -10s although the target,
    // 4.7 - 10, is held at 0.
    QCOMPARE(f.page.seekLabel(), QStringLiteral("-10s"));
    QTRY_COMPARE(f.seeks().size(), 3);
    QVERIFY(f.seeks().last().contains(QStringLiteral("seekTo(0, true)")));
    f.page.onTimeUpdate(212.5, 205);
    f.page.seek(10);
    QTRY_COMPARE(f.seeks().size(), 4);
    // 205 + 10 = 215 lies beyond the end at 212.5, so the target becomes 212, the last whole
    // second.
    QVERIFY(f.seeks().last().contains(QStringLiteral("seekTo(212, true)")));
}

void TestWebRules::skipsNeedADuration()
{
    YoutubeFixture f;
    f.page.seek(10);
    QVERIFY(!f.page.seekVisible());
    // Twice the 60 ms delays of the fixture, so a seek that had been scheduled would have been
    // sent by now.
    QTest::qWait(120);
    QVERIFY(f.seeks().isEmpty());
}

void TestWebRules::controlsVisibilityRules()
{
    YoutubeFixture f;
    f.page.onReady(60, 0);
    QVERIFY(f.page.ready());
    // While paused the controls never hide by themselves.
    QTest::qWait(250);
    QVERIFY(f.page.controlsVisible());
    f.page.onPlay(60, 0);
    QTRY_VERIFY(!f.page.controlsVisible());
    f.page.onHover();
    QVERIFY(f.page.controlsVisible());
    // A click on the picture hides them and hovering does not bring them back; a second click does.
    f.page.onAreaTap();
    QVERIFY(!f.page.controlsVisible());
    QVERIFY(f.page.dismissed());
    f.page.onHover();
    QVERIFY(!f.page.controlsVisible());
    f.page.onAreaTap();
    QVERIFY(f.page.controlsVisible());
    QVERIFY(!f.page.dismissed());
    // A skip after dismissal shows them too.
    f.page.onAreaTap();
    // The tap before it dismissed the controls again, so it is the skip that brings them back.
    f.page.seek(10);
    QVERIFY(f.page.controlsVisible());
    // Pausing from the screen shows the controls at once and keeps them.
    f.page.togglePlayPause();
    // The state changes right away, before the player confirms the pause through a report.
    QVERIFY(!f.page.playing());
    QVERIFY(f.view.scripts.contains(QStringLiteral("player && player.pauseVideo && player.pauseVideo();")));
    QTest::qWait(250);
    QVERIFY(f.page.controlsVisible());
    // Each ready report schedules the pointer fix four times (0, 300, 800 and 1500 ms).
    f.page.onReady(60, 10);
    // onReady has been called twice in this test, at its start and just above, so 2 * 4 = 8
    // scripts. The last is due after 1500 ms, which the 3000 ms limit allows for.
    QTRY_COMPARE_WITH_TIMEOUT(f.view.scripts.filter(QStringLiteral("pointerEvents='none'")).size(), 8, 3000);
}

void TestWebRules::windowTransitionsResumePlay()
{
    YoutubeFixture f;
    f.page.onPlay(60, 1);
    const auto plays = [&f] { return f.view.scripts.count(QStringLiteral("player && player.playVideo && player.playVideo();")); };
    // Five transitions in quick succession, as when a window changes size in steps, must end in a
    // single play script.
    for (int i = 0; i < 5; ++i) {
        f.page.resumeAfterTransition();
        QTest::qWait(10);
    }
    // No play script has been sent yet, which shows that the request is delayed and not answered
    // at once.
    QCOMPARE(plays(), 0);
    QTRY_COMPARE(plays(), 1);
    // A paused player stays paused.
    f.page.onPause(60, 2);
    f.page.resumeAfterTransition();
    // The count must still be 1 after the delay has passed, so a paused player is not started by a
    // transition.
    QTest::qWait(150);
    QCOMPARE(plays(), 1);
}

void TestWebRules::keys()
{
    YoutubeFixture f;
    f.page.onPlay(60, 10);
    QSignalSpy leave(&f.page, &DesktopYouTubePage::leaveRequested);
    QVERIFY(f.page.handleKey(Qt::Key_K));
    QVERIFY(!f.page.playing());
    QVERIFY(f.page.handleKey(Qt::Key_Space));
    QVERIFY(f.page.playing());
    // L and Right each add 10 s, J and Left each take 10 s away, and all four feed the same
    // gathered skip: +20s, then 0s.
    QVERIFY(f.page.handleKey(Qt::Key_L));
    QVERIFY(f.page.handleKey(Qt::Key_Right));
    QCOMPARE(f.page.seekLabel(), QStringLiteral("+20s"));
    QVERIFY(f.page.handleKey(Qt::Key_J));
    QVERIFY(f.page.handleKey(Qt::Key_Left));
    QCOMPARE(f.page.seekLabel(), QStringLiteral("0s"));
    // False means that the key was not used, so the caller can pass it on.
    QVERIFY(!f.page.handleKey(Qt::Key_A));
    // With the second argument set, Escape is not taken and no leave request is sent. The count of
    // 1 below comes from the plain Escape alone.
    QVERIFY(!f.page.handleKey(Qt::Key_Escape, true));
    QVERIFY(f.page.handleKey(Qt::Key_Escape));
    QCOMPARE(leave.count(), 1);
}

// Creates the application object and runs the tests. The timers and QTRY checks above need its
// event processing. The moc include must follow because the Q_OBJECT class is declared in this
// source file and not in a header.
QTEST_MAIN(TestWebRules)
#include "tst_web_rules.moc"
