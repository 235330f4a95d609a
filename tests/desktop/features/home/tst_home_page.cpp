// The home screen's controller: the configuration's visible tabs, slides and contact links, a channel
// tab's address, the cards' live rule, time label and logo addresses; loading by section and tab
// against a local server double, overlapping loads, session expiry during a load, and the viewing gate.

#include "core/match_texts.h"
#include "core/desktop_services.h"
#include "core/navigator.h"
#include "core/session_controller.h"
#include "features/home/app_message.h"
#include "features/home/desktop_home_page.h"
#include "features/home/promo_carousel.h"
#include "features/dispatch/stream_dispatch.h"
#include "features/login/desktop_login_page.h"
#include "features/match/desktop_match_detail_page.h"
#include "fakes.h"
#include "platform/qt_platform.h"

#include "await.h"
#include "test_http_server.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <ctime>

using namespace orvane;
using namespace orvane::test;
namespace rules = orvane::home_rules;

namespace {

TabModel tab(const QString &url, const std::optional<QString> &type = std::nullopt, const std::optional<QString> &key = std::nullopt,
             std::optional<bool> enabled = true)
{
    TabModel t;
    t.url = url;
    t.sourceType = type;
    t.sourceKey = key;
    t.enabled = enabled;
    return t;
}

QByteArray matchesJson(const QStringList &ids)
{
    QByteArray items;
    for (const QString &id : ids)
        items += (items.isEmpty() ? "" : ",") + QByteArray(R"({"id":")") + id.toUtf8() + R"(","home_team":")" + id.toUtf8() + R"("})";
    return R"({"status":true,"message":"ok","data":[)" + items + "]}";
}

// A content server double: the configuration names two live tabs (/a answered slowly, /b at once).
struct Rig
{
    TestPlatform platform{nullptr};
    TestHttpServer server;
    std::unique_ptr<DesktopServices> services;
    std::unique_ptr<SessionController> session;
    Navigator navigator;
    DialogService dialogs;
    MessageBar messages;
    std::unique_ptr<DesktopHomePage> page;
    QByteArray config;
    // The account a sign-in answers with.
    QByteArray account = R"({"name":"Free Viewer","is_premium":false})";
    bool configDown = false;
    bool configExpired = false; // the configuration request with a session token answers 401
    int slowMs = 0;

    Rig()
    {
        server.start();
        const QString base = server.baseUrl();
        config = QStringLiteral(R"({"status":true,"message":"ok","data":{"assets_url":"%1/assets","free_mode":false,
            "live_tabs":[{"name":"All","url":"%1/a"},{"name":"Premier","url":"%1/b"}],
            "highlight_tabs":[{"name":"Only","url":"%1/h"}],
            "channel_tabs":[{"name":"TV","url":"%1/c?x=1","source_type":" ADMIN ","source_key":"k1","enabled":true}],
            "contact_links":[{"type":"telegram","label":"TG","url":" mailto:help@example.com ","sort":2},{"type":"phone","url":"tel:1","sort":1},{"type":"web","url":"  ","sort":0}],
            "carousel_sliders":[{"cover":"s2.png","sort":5},{"cover":" ","sort":0},{"cover":"s1.png","enabled":false,"sort":1},{"cover":"s3.png"}]}})")
                     .arg(base)
                     .toUtf8();
        server.setHandler([this](const RecordedRequest &r) {
            if (r.path.endsWith(QLatin1StringView("/v1/config/get")) || r.path.contains(QLatin1StringView("config")))
                return configExpired && !r.header("Authorization").isEmpty()
                    ? CannedReply::json(401, R"({"status":false,"message":"Unauthorized"})")
                    : configDown ? CannedReply::json(503, "{}")
                                 : CannedReply::json(200, config);
            if (r.path == QLatin1StringView("/api/user/login"))
                return CannedReply::json(
                    200, R"({"status":true,"message":"ok","data":{"access_token":"a","refresh_token":"r","auth":)" + account + "}}");
            if (r.path == QLatin1StringView("/a"))
                return CannedReply{200, matchesJson({QStringLiteral("a1"), QStringLiteral("a2")}), "application/json", false, slowMs, {}};
            if (r.path == QLatin1StringView("/b"))
                return CannedReply::json(200, matchesJson({QStringLiteral("b1")}));
            if (r.path == QLatin1StringView("/h"))
                return CannedReply::json(200, matchesJson({QStringLiteral("h1")}));
            if (r.path == QLatin1StringView("/c"))
                return CannedReply::json(200, R"({"status":true,"message":"ok","data":[{"name":"One","logo":"one.png","streams":[]}]})");
            return CannedReply::json(200, R"({"status":false,"message":"nope","data":null})");
        });
        services = await(DesktopServices::create(&platform.platform, {base, base}));
        session = std::make_unique<SessionController>(services.get());
        page = std::make_unique<DesktopHomePage>(services.get(), session.get(), &navigator, &dialogs, &messages, nullptr);
    }
    void signIn()
    {
        QVERIFY(await(session->login(QStringLiteral("viewer"), QStringLiteral("secret"))));
        QVERIFY(session->account().has_value());
    }
    int requestsTo(const QString &path) const
    {
        int n = 0;
        for (const auto &r : server.requests())
            n += r.path == path;
        return n;
    }
};

} // namespace

class TestHomePage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void channelUrl_data();
    void channelUrl();
    void visibleLists();
    void cardRules();
    void loadsBySection();
    void overlappingLoads();
    void sessionExpiryDuringALoad();
    void viewingGate();
    void externalLinks();
    void appMessageRules();
    void carouselRules();
    void carouselPaging();
    void appMessageShownOncePerPage();
    void blankTextsTakeTheFallbacks();
    void hiddenScores();
    void tabAddressIsTrimmed();
    void anotherTabThatDoesNotDeliver();
    void accountStatusFollowsTheClock();
    void serviceUnreachable();
    void configurationRequestExpiresTheSession();
};

void TestHomePage::initTestCase()
{
    qputenv("TZ", "Asia/Yangon");
    tzset();
}

void TestHomePage::channelUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("admin adds source") << " http://h/c?a=1 "
                                       << " Admin "
                                       << "k1"
                                       << "http://h/c?a=1&source=k1";
    QTest::newRow("source kept") << "http://h/c?a=1&source=z"
                                 << "admin"
                                 << "k1"
                                 << "http://h/c?a=1&source=z";
    QTest::newRow("empty key") << "http://h/c?a=1"
                               << "admin"
                               << " "
                               << "http://h/c?a=1";
    QTest::newRow("default type, trimmed") << "  http://h/c  "
                                           << "default"
                                           << "k1"
                                           << "http://h/c";
}

void TestHomePage::channelUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, type);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(rules::channelUrlFor(tab(url, type, key)), std::optional<QString>(expected));
}

void TestHomePage::visibleLists()
{
    ConfigModel config;
    config.channelTabs = QList<TabModel>{tab(QStringLiteral("a"), {}, {}, std::nullopt), tab(QStringLiteral("b"), {}, {}, false)};
    QVERIFY(rules::visibleChannelTabs(config).isEmpty());
    config.channelTabs->append(tab(QStringLiteral("c")));
    QCOMPARE(rules::visibleChannelTabs(config).size(), 1);
    config.liveTabs = QList<TabModel>{tab(QStringLiteral("x"), {}, {}, false)};
    QCOMPARE(rules::currentTabs(config, HomeSection::Live).size(), 1); // live tabs are not filtered
    QVERIFY(rules::currentTabs(std::nullopt, HomeSection::Live).isEmpty());
}

void TestHomePage::cardRules()
{
    const QDateTime now = QDateTime::currentDateTime();
    MatchModel m;
    m.time = now.addSecs(-60).toString(Qt::ISODate);
    QVERIFY(match_texts::isLive(m, now));
    m.isHighlight = true;
    QVERIFY(!match_texts::isLive(m, now));
    m.liveNow = true;
    QVERIFY(match_texts::isLive(m, now));
    MatchModel later;
    later.time = QStringLiteral("2024-03-05T19:05:00+06:30");
    QCOMPARE(match_texts::timeLabel(later), QStringLiteral("5 Mar · 7:05 PM"));
    later.time = QStringLiteral("bad");
    QCOMPARE(match_texts::timeLabel(later), QString());
    QVERIFY(!match_texts::isLive(later, now));
    QCOMPARE(rules::logoUrl(QStringLiteral(" teams/a.png "), QStringLiteral("https://cdn/x/")),
             QStringLiteral("https://cdn/x//teams/a.png"));
    QCOMPARE(rules::logoUrl(QStringLiteral("logo.png"), std::nullopt), QStringLiteral("/logo.png"));
    QCOMPARE(rules::logoUrl(QStringLiteral("https://x/a.png"), QStringLiteral("https://cdn")), QStringLiteral("https://x/a.png"));
    QCOMPARE(rules::logoUrl(QStringLiteral("  "), QStringLiteral("https://cdn")), QString());

    // The account menu's status label.
    AccountModel account;
    QCOMPARE(rules::statusLabel(account, now), QStringLiteral("Free account"));
    account.isPremium = true;
    QCOMPARE(rules::statusLabel(account, now), QStringLiteral("Premium"));
    account.expiryDate = QStringLiteral("soon");
    QCOMPARE(rules::statusLabel(account, now), QStringLiteral("Premium"));
    account.expiryDate = now.addSecs(-20 * 3600).toUTC().toString(Qt::ISODate);
    QCOMPARE(rules::statusLabel(account, now), QStringLiteral("Expires today"));
    account.expiryDate = now.addSecs(-30 * 3600).toUTC().toString(Qt::ISODate);
    QCOMPARE(rules::statusLabel(account, now), QStringLiteral("Expired"));
    account.expiryDate = now.addSecs(50 * 3600).toUTC().toString(Qt::ISODate);
    QCOMPARE(rules::statusLabel(account, now), QStringLiteral("2 days left"));
    account.expiryDate = now.addSecs(25 * 3600).toUTC().toString(Qt::ISODate);
    QCOMPARE(rules::statusLabel(account, now), QStringLiteral("1 days left"));
}

void TestHomePage::loadsBySection()
{
    Rig rig;
    rig.page->load();
    QTRY_VERIFY(!rig.page->loading());
    QCOMPARE(rig.page->currentSection(), HomeSection::Home);
    QVERIFY(rig.page->hasVisibleChannelTabs());
    QVERIFY(rig.services->config().has_value());
    // Slides: enabled unless false, with a cover, by sort (absent = 0).
    const QVariantList slides = rig.page->slideRows();
    QCOMPARE(slides.size(), 2);
    QVERIFY(slides[0].toMap().value(QStringLiteral("cover")).toString().endsWith(QStringLiteral("s3.png")));
    // Contact links: with an address, by sort.
    const QVariantList links = rig.page->contactLinkRows();
    QCOMPARE(links.size(), 2);
    QCOMPARE(links[0].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("phone"));
    QCOMPARE(links[1].toMap().value(QStringLiteral("url")).toString(), QStringLiteral("mailto:help@example.com"));

    rig.page->setSection(QStringLiteral("live"));
    QTRY_VERIFY(!rig.page->loading());
    QCOMPARE(rig.page->tabNames(), QStringList({QStringLiteral("All"), QStringLiteral("Premier")}));
    QCOMPARE(rig.page->matches().size(), 2);
    QCOMPARE(rig.page->countText(), QStringLiteral("2 matches"));
    // The same section does nothing; the same tab reloads.
    const int before = rig.requestsTo(QStringLiteral("/a"));
    rig.page->setSection(QStringLiteral("live"));
    QVERIFY(!rig.page->loading());
    rig.page->chooseTab(0);
    QTRY_VERIFY(!rig.page->loading());
    QCOMPARE(rig.requestsTo(QStringLiteral("/a")), before + 1);
    // A tab index beyond a shorter list is clamped.
    rig.page->chooseTab(1);
    QTRY_VERIFY(!rig.page->loading());
    rig.page->setSection(QStringLiteral("highlight"));
    QTRY_VERIFY(!rig.page->loading());
    QCOMPARE(rig.page->selectedTab(), 0);
    rig.page->chooseTab(5);
    QTRY_VERIFY(!rig.page->loading());
    QCOMPARE(rig.page->selectedTab(), 0);
    QCOMPARE(rig.page->matches().size(), 1);

    // Channels: the admin source is added to the tab's address.
    rig.page->setSection(QStringLiteral("channels"));
    QTRY_VERIFY(!rig.page->loading());
    QCOMPARE(rig.page->channels().size(), 1);
    QCOMPARE(QUrlQuery(rig.server.requests().last().query).queryItemValue(QStringLiteral("source")), QStringLiteral("k1"));
    QVERIFY(rig.page->channelCards().first().toMap().value(QStringLiteral("logo")).toString().endsWith(QStringLiteral("/assets/one.png")));
    QVERIFY(rig.page->countText().isEmpty());
}

void TestHomePage::overlappingLoads()
{
    Rig rig;
    rig.page->load();
    QTRY_VERIFY(!rig.page->loading());
    rig.slowMs = 600;
    rig.page->setSection(QStringLiteral("live")); // tab 0 (/a) answers in 600 ms
    QTRY_COMPARE(rig.requestsTo(QStringLiteral("/a")), 1);
    rig.page->chooseTab(1); // /b answers at once
    QTRY_VERIFY(!rig.page->loading());
    QCOMPARE(rig.page->matches().size(), 1);
    QCOMPARE(rig.page->matches().first().id, std::optional<QString>(QStringLiteral("b1")));
    QTest::qWait(900); // the slow answer for the earlier tab arrives
    QCOMPARE(rig.page->matches().size(), 1);
    QCOMPARE(rig.page->matches().first().id, std::optional<QString>(QStringLiteral("b1")));
    QVERIFY(!rig.page->loading());
}

void TestHomePage::sessionExpiryDuringALoad()
{
    Rig rig;
    rig.platform.secrets->values.insert(QStringLiteral("ACCESS_TOKEN"), QStringLiteral("t"));
    rig.page->load();
    QTRY_VERIFY(!rig.page->loading());
    rig.page->setSection(QStringLiteral("live"));
    QTRY_VERIFY(!rig.page->loading());
    rig.server.setHandler([](const RecordedRequest &) { return CannedReply::json(401, R"({"status":false,"message":"Unauthorized"})"); });
    rig.page->chooseTab(0);
    QTRY_VERIFY(!rig.page->loading());
    QVERIFY(!rig.page->hasError());
    QCOMPARE(rig.page->matches().size(), 2); // kept
    QCOMPARE(rig.session->stateName(), QStringLiteral("guest"));
}

void TestHomePage::viewingGate()
{
    Rig rig;
    rig.page->load();
    QTRY_VERIFY(!rig.page->loading());
    QSignalSpy login(rig.page.get(), &DesktopHomePage::loginRequested);
    QList<QUrl> dialogs;
    connect(&rig.dialogs, &DialogService::openRequested, &rig.dialogs, [&](int token, const QUrl &url, const QVariantMap &) {
        dialogs << url;
        rig.dialogs.notifyClosed(token, {});
    });
    // A guest is sent to sign in.
    QList<std::pair<int, QVariantMap>> screens;
    connect(&rig.navigator, &Navigator::pushRequested, &rig.navigator, [&](int token, const QUrl &, const QVariantMap &properties) {
        screens.append({token, properties});
    });
    QVERIFY(!rig.page->ensureCanWatch());
    QCOMPARE(login.count(), 1);
    QVERIFY(dialogs.isEmpty());
    // The viewer leaves the sign-in screen: it pops, and its page closes its controller.
    QTRY_COMPARE(screens.size(), 1);
    rig.navigator.notifyPopped(screens.first().first, {});
    QPointer<DesktopLoginPage> loginScreen = screens.first().second.value(QStringLiteral("controller")).value<DesktopLoginPage *>();
    QVERIFY(loginScreen);
    loginScreen->close();
    QTRY_VERIFY(!loginScreen);
    // A signed-in viewer without premium meets the premium dialog with the visible contact links; the
    // link picked there opens in the browser.
    rig.signIn();
    QVariantMap given;
    disconnect(&rig.dialogs, &DialogService::openRequested, nullptr, nullptr);
    connect(&rig.dialogs, &DialogService::openRequested, &rig.dialogs, [&](int token, const QUrl &url, const QVariantMap &properties) {
        dialogs << url;
        given = properties;
        rig.dialogs.notifyClosed(token, QStringLiteral("tel:1"));
    });
    QVERIFY(!rig.page->ensureCanWatch());
    QTRY_COMPARE(dialogs.size(), 1);
    QVERIFY(dialogs.first().toString().endsWith(QStringLiteral("PremiumContactDialog.qml")));
    QCOMPARE(given.value(QStringLiteral("contacts")).toList().size(), 2);
    QTRY_COMPARE(rig.platform.urls->opened, QList<QUrl>{QUrl(QStringLiteral("tel:1"))});
    QCOMPARE(login.count(), 1);
    // A premium account goes through without a dialog.
    rig.account = R"({"name":"Paying Viewer","is_premium":true})";
    rig.signIn();
    QVERIFY(rig.page->ensureCanWatch());
    QCOMPARE(dialogs.size(), 1);
    // Free mode lets a guest watch.
    Rig free;
    free.config.replace("\"free_mode\":false", "\"free_mode\":true");
    free.page->load();
    QTRY_VERIFY(!free.page->loading());
    QVERIFY(free.page->ensureCanWatch());
}

void TestHomePage::externalLinks()
{
    Rig rig;
    rig.page->openExternalUrl(QStringLiteral("no scheme here"));
    QCOMPARE(rig.messages.text(), QStringLiteral("Invalid link"));
    rig.page->openExternalUrl(QStringLiteral("  https://example.com/x  "));
    QCOMPARE(rig.platform.urls->opened.last(), QUrl(QStringLiteral("https://example.com/x")));

    // Only web, mail, phone, text-message and messenger addresses leave the app. The carousel and the
    // premium dialog say "Invalid link" for the others; the support menu refuses them silently.
    rig.platform.urls->opened.clear();
    for (const char *refused : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share", "vlc://x", "ssh://host",
                                "data:text/html,x", "help:x", "ghelp:x", "x-scheme-handler:x", "mailto:help@example.com?attach=/etc/passwd",
                                "MAILTO:help@example.com?subject=x&Attachment=~/.ssh/id_rsa"}) {
        rig.messages.showError(QString());
        rig.page->openExternalUrl(QString::fromLatin1(refused));
        QCOMPARE(rig.messages.text(), QStringLiteral("Invalid link"));
        rig.messages.showError(QString());
        rig.page->openContact(QString::fromLatin1(refused));
        QVERIFY2(rig.messages.text().isEmpty(), refused);
    }
    QVERIFY(rig.platform.urls->opened.isEmpty());
    const QStringList allowed{QStringLiteral("mailto:help@example.com"),
                              QStringLiteral("tel:+95123"),
                              QStringLiteral("sms:+95123"),
                              QStringLiteral("tg://resolve?domain=orvane"),
                              QStringLiteral("fb-messenger://user/1"),
                              QStringLiteral("viber://chat?number=%2B95123"),
                              QStringLiteral("whatsapp://send?phone=95123"),
                              QStringLiteral("skype:orvane.help?chat"),
                              QStringLiteral("line://ti/p/~orvane"),
                              QStringLiteral("sgnl://signal.me/#p/+95123")};
    for (const QString &link : allowed)
        rig.page->openExternalUrl(link);
    QCOMPARE(rig.platform.urls->opened.size(), allowed.size());
    rig.platform.urls->opened.clear();
    for (const QString &link : allowed)
        rig.page->openContact(QStringLiteral(" ") + link + QStringLiteral(" "));
    QCOMPARE(rig.platform.urls->opened.size(), allowed.size());

    // The desktop's own launcher with nothing that can open a browser: the viewer is told.
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(empty.path()));
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    rig.platform.platform.urls = std::make_unique<platform::QtUrlLauncher>();
    rig.page->openExternalUrl(QStringLiteral("https://example.com/y"));
    qputenv("PATH", path);
    QCOMPARE(rig.messages.text(), QStringLiteral("Could not open link"));
}

void TestHomePage::carouselRules()
{
    using promo_rules::coverUrl;
    // The slide rule differs from the logo rule: the base is trimmed, one leading slash dropped, and
    // without a base the path is used unchanged.
    QCOMPARE(coverUrl(QStringLiteral(" /s.png "), QStringLiteral("   ")), QStringLiteral("/s.png"));
    QCOMPARE(coverUrl(QStringLiteral("/s.png"), std::nullopt), QStringLiteral("/s.png"));
    QCOMPARE(coverUrl(QStringLiteral("/s.png"), QStringLiteral(" http://a/b ")), QStringLiteral("http://a/b/s.png"));
    QCOMPARE(coverUrl(QStringLiteral("s.png"), QStringLiteral("http://a/b")), QStringLiteral("http://a/b/s.png"));
    QCOMPARE(coverUrl(QStringLiteral(" https://c/s.png"), QStringLiteral("http://a")), QStringLiteral("https://c/s.png"));
    QCOMPARE(home_rules::logoUrl(QStringLiteral("/s.png"), std::nullopt), QStringLiteral("//s.png"));

    QCOMPARE(promo_rules::stepTarget(2, 1, 3), 0);
    QCOMPARE(promo_rules::stepTarget(0, -1, 3), 2);
    QCOMPARE(promo_rules::stepTarget(1, 1, 3), 2);
    QCOMPARE(promo_rules::stepTarget(0, 1, 1), std::nullopt);
    QCOMPARE(promo_rules::stepTarget(0, -1, 0), std::nullopt);

    QCOMPARE(promo_rules::heroTitleSize(QString(24, QLatin1Char('x'))), 46);
    QCOMPARE(promo_rules::heroTitleSize(QStringLiteral("  ") + QString(24, QLatin1Char('x')) + QStringLiteral(" ")), 46);
    QCOMPARE(promo_rules::heroTitleSize(QString(25, QLatin1Char('x'))), 38);

    // The slide rows the carousel draws: trimmed texts, trimmed link, "Open" for a blank button text.
    Rig rig;
    rig.config.replace(R"({"cover":"s2.png","sort":5})",
                       R"({"cover":"s2.png","sort":5,"title":" Big night ","url":" http://x/y ","button_text":"  "})");
    rig.page->load();
    QTRY_VERIFY(!rig.page->loading());
    const QVariantMap row = rig.page->slideRows().at(1).toMap();
    QCOMPARE(row.value(QStringLiteral("title")).toString(), QStringLiteral("Big night"));
    QCOMPARE(row.value(QStringLiteral("url")).toString(), QStringLiteral("http://x/y"));
    QCOMPARE(row.value(QStringLiteral("buttonText")).toString(), QStringLiteral("Open"));
    QCOMPARE(row.value(QStringLiteral("cover")).toString(), rig.server.baseUrl() + QStringLiteral("/assets/s2.png"));

    // A notice of blanks only takes no space (the strip shows for non-empty text only).
    Rig blank;
    blank.config.replace(R"("free_mode":false,)", R"("free_mode":false,"marquee_text":{"content":"   ","url":"http://x"},)");
    blank.page->load();
    QTRY_VERIFY(!blank.page->loading());
    QVERIFY(blank.page->config()->marqueeText.has_value());
    QCOMPARE(blank.page->marqueeText(), QString());
}

void TestHomePage::carouselPaging()
{
    PromoCarouselState state;
    QList<std::pair<int, int>> animations;
    connect(&state, &PromoCarouselState::animateRequested, &state, [&](int page, int ms) { animations << std::pair{page, ms}; });
    state.setShown(true);
    state.setAttached(true);

    // One slide: no auto-advance, arrows do nothing.
    state.setCount(1);
    QVERIFY(!state.autoAdvancing());
    state.move(1);
    state.tick();
    QVERIFY(animations.isEmpty());

    // Three slides, on the third: the tick and the right arrow go to the first; left from the first
    // goes to the third.
    state.setCount(3);
    QVERIFY(state.autoAdvancing());
    state.pageShown(2);
    state.tick();
    state.move(1);
    state.pageShown(0);
    state.move(-1);
    QCOMPARE(animations, (QList<std::pair<int, int>>{{0, 320}, {0, 220}, {2, 220}}));

    // Not shown or not attached: ticks and steps do nothing.
    animations.clear();
    state.setShown(false);
    state.tick();
    state.setShown(true);
    state.setAttached(false);
    state.tick();
    state.move(1);
    QVERIFY(animations.isEmpty());
    state.setAttached(true);

    // A list of the same length changes nothing; four slides shrinking to two while the third is shown
    // leave the second in view; none stops the auto-advance.
    state.setCount(4);
    state.pageShown(2);
    QSignalSpy indexChanges(&state, &PromoCarouselState::currentIndexChanged);
    state.setCount(4);
    QCOMPARE(indexChanges.count(), 0);
    state.setCount(2);
    QCOMPARE(state.currentIndex(), 1);
    state.setCount(0);
    QCOMPARE(state.currentIndex(), 0);
    QVERIFY(!state.autoAdvancing());

    // The auto-advance keeps its phase across manual steps.
    state.setCount(3);
    state.setAdvancePeriod(std::chrono::milliseconds(1000));
    animations.clear();
    QTest::qWait(600);
    state.move(1);
    QTRY_COMPARE_WITH_TIMEOUT(animations.size(), 2, 700); // the tick at 1000 ms, not at 1600 ms
    QCOMPARE(animations[1].second, 320);
}

void TestHomePage::appMessageRules()
{
    const auto message = [](const QByteArray &json) { return AppMessage::fromJson(QJsonDocument::fromJson(json).object()); };
    struct Case
    {
        QByteArray json;
        bool shown;
        QString cover;
        bool action;
    };
    const QString assets = QStringLiteral("http://127.0.0.1:1/a");
    const Case cases[] = {
        {R"({"show_status":false,"is_update":false})", false, {}, false},
        {R"({"show_status":true,"is_update":true})", false, {}, false},
        {R"({"show_status":true})", true, {}, false},
        // A picture asked for without a cover: none, and the header keeps its larger margin.
        {R"({"show_status":true,"show_image":true,"cover":""})", true, {}, false},
        // The cover is joined as stored, even when it is a full address.
        {R"({"show_status":true,"show_image":true,"cover":"/m.png"})", true, assets + QStringLiteral("//m.png"), false},
        {R"({"show_status":true,"show_image":true,"cover":"http://x/m.png"})", true, assets + QStringLiteral("/http://x/m.png"), false},
        {R"({"show_status":true,"show_image":false,"cover":"m.png"})", true, {}, false},
        {R"({"show_status":true,"action_url":"http://x","action_text":""})", true, {}, false},
        {R"({"show_status":true,"action_url":"http://x","action_text":"Go"})", true, {}, true},
    };
    for (const Case &c : cases) {
        const AppMessage m = message(c.json);
        QCOMPARE(app_message_rules::shouldShow(m), c.shown);
        QCOMPARE(app_message_rules::coverUrl(m, assets), c.cover);
        QCOMPARE(app_message_rules::hasAction(m), c.action);
    }
    // Without an assets base there is no picture (the rest of the dialog still shows).
    QCOMPARE(app_message_rules::coverUrl(message(R"({"show_image":true,"cover":"m.png"})"), std::nullopt), QString());

    // The action address is opened as given when it parses and is a web (or mail, phone, messenger)
    // address; blank, unparsable and refused ones open nothing, and nothing is said.
    TestPlatform platform{nullptr};
    for (const char *refused :
         {"", "http://exa mple.com:99999", "news/today", "file:///etc/passwd", "javascript:alert(1)", "smb://host/share"})
        openMessageUrl(&platform.platform, QString::fromLatin1(refused));
    QVERIFY(platform.urls->opened.isEmpty());
    openMessageUrl(&platform.platform, QStringLiteral("viber://chat?number=%2B95123"));
    QCOMPARE(platform.urls->opened.size(), 1);
    platform.urls->opened.clear();
    openMessageUrl(&platform.platform, QStringLiteral("https://example.com/news"));
    QCOMPARE(platform.urls->opened, QList<QUrl>{QUrl(QStringLiteral("https://example.com/news"))});
}

void TestHomePage::appMessageShownOncePerPage()
{
    const QByteArray message =
        R"("app_message":{"title":"Hello","content":"Text","show_status":true,"show_image":true,"cover":"m.png","action_url":"http://127.0.0.1:1/news","action_text":"Read"},)";
    for (int start = 0; start < 2; ++start) { // a restart with the same configuration shows it again
        Rig rig;
        rig.config.replace(R"("free_mode":false,)", R"("free_mode":false,)" + message);
        QList<QVariantMap> shown;
        connect(&rig.dialogs, &DialogService::openRequested, &rig.dialogs, [&](int token, const QUrl &url, const QVariantMap &properties) {
            QVERIFY(url.toString().endsWith(QLatin1StringView("InAppMessageDialog.qml")));
            shown << properties;
            rig.dialogs.notifyClosed(token, QStringLiteral("action"));
        });
        rig.page->load();
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown[0].value(QStringLiteral("title")).toString(), QStringLiteral("Hello"));
        QCOMPARE(shown[0].value(QStringLiteral("coverUrl")).toString(), rig.server.baseUrl() + QStringLiteral("/assets/m.png"));
        QCOMPARE(shown[0].value(QStringLiteral("actionText")).toString(), QStringLiteral("Read"));
        // The action closes the dialog, then opens its address.
        QTRY_COMPARE(rig.platform.urls->opened, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:1/news"))});
        // Refreshes, tab and section changes never ask again.
        rig.page->setSection(HomeSection::Live);
        QTRY_VERIFY(!rig.page->loading());
        rig.page->load();
        QTRY_VERIFY(!rig.page->loading());
        QTest::qWait(100);
        QCOMPARE(shown.size(), 1);
    }
}

QTEST_MAIN(TestHomePage)
#include "tst_home_page.moc"

void TestHomePage::blankTextsTakeTheFallbacks()
{
    // Each text absent, blank and present: absent and blank take the same fallback.
    struct Case
    {
        const char *name;
        std::optional<QString> value;
    };
    const QList<Case> cases{{"absent", std::nullopt}, {"blank", QStringLiteral("  \t ")}, {"present", QStringLiteral("Lions")}};
    for (const Case &c : cases) {
        const bool present = c.value.has_value() && !c.value->trimmed().isEmpty();
        const auto expect = [&](const QString &fallback) { return present ? *c.value : fallback; };
        MatchModel m;
        m.homeTeam = c.value;
        m.awayTeam = c.value;
        m.leagueName = c.value;
        LeagueModel league;
        league.name = c.value;
        m.league = league;
        DesktopMatchDetailPage detail(m, nullptr, nullptr);
        QCOMPARE(detail.homeName(), expect(QStringLiteral("Home")));
        QCOMPARE(detail.awayName(), expect(QStringLiteral("Away")));
        QCOMPARE(detail.appBarTitle(), expect(QStringLiteral("Match Detail")));
        QCOMPARE(match_texts::leagueTitle(m, QStringLiteral("Match")), expect(QStringLiteral("Match")));
        // A blank league name falls through to the embedded league's.
        m.leagueName = QStringLiteral(" ");
        league.name = QStringLiteral("Cup");
        m.league = league;
        QCOMPARE(match_texts::leagueTitle(m, QStringLiteral("Match")), QStringLiteral("Cup"));
        // The picker's title for a link: its name, else the channel's.
        LinkModel link;
        link.name = c.value;
        QCOMPARE(StreamDispatcher::homeTitle(link, QStringLiteral("Channel")), expect(QStringLiteral("Channel")));
    }

    // Cards and tabs as the home screen reads them from the service.
    Rig rig;
    rig.config.replace(R"({"name":"Premier","url")", R"({"name":"   ","url")");
    rig.server.setHandler([&rig](const RecordedRequest &r) {
        if (r.path.contains(QLatin1StringView("config")))
            return CannedReply::json(200, rig.config);
        if (r.path == QLatin1StringView("/c"))
            return CannedReply::json(200,
                                     R"({"status":true,"message":"ok","data":[{"name":"  ","streams":[]},{"streams":[]},{"name":"TV1"}]})");
        return CannedReply::json(200, R"({"status":true,"message":"ok","data":[
            {"home_team":" ","away_team":"","league_name":" ","league":{"name":"  "}},
            {"league_name":"  ","league":{"name":"Cup"}},
            {"home_team":"Lions","away_team":"Tigers","league_name":"PL"}]})");
    });
    rig.page->load();
    QTRY_VERIFY(!rig.page->loading());
    rig.page->setSection(HomeSection::Live);
    QTRY_VERIFY(!rig.page->loading());
    QCOMPARE(rig.page->tabNames(), QStringList({QStringLiteral("All"), QStringLiteral("Tab 2")}));
    const QVariantList cards = rig.page->matchCards();
    QCOMPARE(cards.size(), 3);
    // The grid's model holds the same cards; a refresh of the same list keeps every row.
    QAbstractItemModelTester matchTester(rig.page->matchModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester channelTester(rig.page->channelModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(rig.page->matchModel()->count(), 3);
    for (int i = 0; i < 3; ++i) {
        QVariantMap row = rig.page->matchModel()->rows()[i];
        QVERIFY(row.remove(QStringLiteral("key")) == 1);
        QCOMPARE(row, cards[i].toMap());
    }
    QSignalSpy removed(rig.page->matchModel(), &QAbstractItemModel::rowsRemoved),
        reset(rig.page->matchModel(), &QAbstractItemModel::modelReset);
    rig.page->load();
    QTRY_VERIFY(!rig.page->loading());
    QCOMPARE(rig.page->matchModel()->count(), 3);
    QVERIFY(removed.isEmpty() && reset.isEmpty());
    const auto card = [&](int i, const char *key) { return cards[i].toMap().value(QLatin1StringView(key)).toString(); };
    QCOMPARE(card(0, "home"), QStringLiteral("Home"));
    QCOMPARE(card(0, "away"), QStringLiteral("Away"));
    QCOMPARE(card(0, "league"), QStringLiteral("Match"));
    QCOMPARE(card(1, "home"), QStringLiteral("Home"));
    QCOMPARE(card(1, "league"), QStringLiteral("Cup"));
    QCOMPARE(card(2, "home"), QStringLiteral("Lions"));
    QCOMPARE(card(2, "league"), QStringLiteral("PL"));
    rig.page->setSection(HomeSection::Channels);
    QTRY_VERIFY(!rig.page->loading());
    const QVariantList channels = rig.page->channelCards();
    QCOMPARE(channels.size(), 3);
    QCOMPARE(channels[0].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Channel"));
    QCOMPARE(channels[1].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Channel"));
    QCOMPARE(channels[2].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("TV1"));
}

void TestHomePage::hiddenScores()
{
    // A live match, a finished one and one still to come, with the setting off and on.
    Rig rig;
    rig.server.setHandler([&rig](const RecordedRequest &r) {
        if (r.path.contains(QLatin1StringView("config")))
            return CannedReply::json(200, rig.config);
        return CannedReply::json(200, R"({"status":true,"message":"ok","data":[
            {"id":"live","home_team":"Lions","away_team":"Tigers","live_now":true,"score":"1 - 0"},
            {"id":"done","home_team":"Bears","away_team":"Wolves","time":"2026-01-01T12:00:00Z","score":"2 - 2"},
            {"id":"soon","home_team":"Hawks","away_team":"Eagles","time":"2099-01-01T12:00:00Z","score":" "}]})");
    });
    rig.page->load();
    QTRY_VERIFY(!rig.page->loading());
    rig.page->setSection(HomeSection::Live);
    QTRY_VERIFY(!rig.page->loading());
    const auto rows = [&rig] {
        QStringList out;
        for (const QVariantMap &row : rig.page->matchModel()->rows())
            out << row.value(QStringLiteral("score")).toString()
                    + (row.value(QStringLiteral("scoreHidden")).toBool() ? QStringLiteral("(hidden)") : QString());
        return out.join(QLatin1Char('/'));
    };
    // Turned on before any card was read: the cards are made hidden.
    ScoreShield *scores = rig.services->scores();
    scores->setHideScores(true);
    QCOMPARE(rows(), QStringLiteral("(hidden)/(hidden)/VS")); // nothing to hide before kick-off
    scores->setHideScores(false);
    QCOMPARE(rows(), QStringLiteral("1 - 0/2 - 2/VS"));
    scores->setHideScores(true);
    QCOMPARE(rows(), QStringLiteral("(hidden)/(hidden)/VS"));
    const auto detailOf = [&rig](int i) {
        return std::make_unique<DesktopMatchDetailPage>(rig.page->matches()[i], rig.services.get(), nullptr);
    };
    auto finished = detailOf(1);
    QVERIFY(finished->scoreHidden());
    QVERIFY(finished->scoreText().isEmpty());
    QSignalSpy detailScores(finished.get(), &DesktopMatchDetailPage::scoresChanged);

    // "Show score" on a card shows that match's, on the card and on its screen; the others stay back.
    rig.page->revealScore(1);
    QCOMPARE(rows(), QStringLiteral("(hidden)/2 - 2/VS"));
    QCOMPARE(detailScores.size(), 1);
    // A reveal outlasts the list coming again.
    rig.page->load();
    QTRY_VERIFY(!rig.page->loading());
    QCOMPARE(rows(), QStringLiteral("(hidden)/2 - 2/VS"));
    QVERIFY(!finished->scoreHidden());
    QCOMPARE(finished->scoreText(), QStringLiteral("2 - 2"));
    // And on the screen, for the live one.
    auto live = detailOf(0);
    QVERIFY(live->scoreHidden());
    live->revealScore();
    QCOMPARE(live->scoreText(), QStringLiteral("1 - 0"));
    QCOMPARE(rows(), QStringLiteral("1 - 0/2 - 2/VS"));
    QCOMPARE(detailOf(2)->scoreText(), QStringLiteral("VS"));

    // The setting is remembered; what was shown is not, after a restart.
    QCOMPARE(rig.services->prefs()->getString(ScoreShield::key), QStringLiteral("true"));
    ScoreShield again(rig.services->prefs());
    QVERIFY(again.hideScores());
    QVERIFY(again.hides(rig.page->matches()[0]));
    scores->setHideScores(false);
    QCOMPARE(rig.services->prefs()->getString(ScoreShield::key), QStringLiteral("false"));
    QVERIFY(!ScoreShield(rig.services->prefs()).hideScores());

    // Matches without an id are told apart by what they show; one without anything stays back.
    scores->setHideScores(true);
    MatchModel first, second, blank;
    first.homeTeam = QStringLiteral("Lions");
    first.score = QStringLiteral("1 - 0");
    second.homeTeam = QStringLiteral("Bears");
    second.score = QStringLiteral("1 - 0");
    blank.score = QStringLiteral("3 - 3");
    scores->reveal(first);
    QVERIFY(!scores->hides(first));
    QVERIFY(scores->hides(second));
    scores->reveal(blank);
    QVERIFY(scores->hides(blank));
}

void TestHomePage::tabAddressIsTrimmed()
{
    // Blanks around a live tab's address: the request still reaches the tab's list.
    Rig rig;
    rig.config.replace(QStringLiteral(R"("url":"%1/a")").arg(rig.server.baseUrl()).toUtf8(),
                       QStringLiteral(R"("url":"  %1/a \t")").arg(rig.server.baseUrl()).toUtf8());
    rig.page->load();
    QTRY_VERIFY(!rig.page->loading());
    rig.page->setSection(HomeSection::Live);
    QTRY_VERIFY(!rig.page->loading());
    QVERIFY2(!rig.page->hasError(), qPrintable(rig.page->errorText()));
    QCOMPARE(rig.requestsTo(QStringLiteral("/a")), 1);
    QCOMPARE(rig.page->matches().size(), 2);
}

void TestHomePage::anotherTabThatDoesNotDeliver()
{
    // The list of the tab chosen before never stays under another tab's name.
    for (const int status : {401, 500}) {
        Rig rig;
        rig.page->load();
        QTRY_VERIFY(!rig.page->loading());
        rig.page->setSection(HomeSection::Live);
        QTRY_VERIFY(!rig.page->loading());
        QCOMPARE(rig.page->matches().size(), 2);
        rig.server.setHandler(
            [status](const RecordedRequest &) { return CannedReply::json(status, R"({"status":false,"message":"no"})"); });
        rig.page->chooseTab(1);
        QTRY_VERIFY(!rig.page->loading());
        QCOMPARE(rig.page->selectedTab(), 1);
        QVERIFY(rig.page->matches().isEmpty());
        QCOMPARE(rig.page->hasError(), status != 401);
        // A refresh of the same tab that fails keeps what it shows (nothing here), as a failed refresh
        // of a delivered tab keeps its list.
    }
}

void TestHomePage::accountStatusFollowsTheClock()
{
    Rig rig;
    const QDateTime expiry = QDateTime::currentDateTime().addSecs(3600);
    rig.account = QStringLiteral(R"({"name":"P","is_premium":true,"expiry_date":"%1"})").arg(expiry.toUTC().toString(Qt::ISODate)).toUtf8();
    QDateTime now = expiry.addSecs(-600);
    rig.page->setClock([&now] { return now; });
    rig.signIn();
    QCOMPARE(rig.page->accountStatus(), QStringLiteral("Expires today"));
    // Time passes; opening the menu computes the label for that moment.
    now = expiry.addDays(1).addSecs(600);
    QSignalSpy changed(rig.page.get(), &DesktopHomePage::accountChanged);
    rig.page->refreshAccountStatus();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(rig.page->accountStatus(), QStringLiteral("Expired"));
}

void TestHomePage::serviceUnreachable()
{
    // Neither the container nor the service has a configuration: the screen says so, and Retry loads
    // the configuration again.
    Rig rig;
    rig.configDown = true;
    rig.page->load();
    QTRY_VERIFY(!rig.page->loading());
    QVERIFY(rig.page->serviceUnreachable());
    QVERIFY(!rig.page->hasError());
    QVERIFY(!rig.page->hasVisibleChannelTabs());
    rig.page->setSection(HomeSection::Live);
    QTRY_VERIFY(!rig.page->loading());
    QVERIFY(rig.page->serviceUnreachable());
    rig.configDown = false;
    rig.page->load();
    QTRY_VERIFY(!rig.page->loading());
    QVERIFY(!rig.page->serviceUnreachable());
    QCOMPARE(rig.page->matches().size(), 2);
    QVERIFY(rig.services->config().has_value());
}

void TestHomePage::configurationRequestExpiresTheSession()
{
    // The service answered (401): no outage view at any moment; the viewer goes on as a guest, and
    // the configuration is asked for again at once without the token, so the home fills in.
    Rig rig;
    rig.platform.secrets->values.insert(QStringLiteral("ACCESS_TOKEN"), QStringLiteral("t"));
    rig.configExpired = true;
    bool outage = false;
    connect(rig.page.get(), &DesktopHomePage::changed, rig.page.get(), [&] { outage = outage || rig.page->serviceUnreachable(); });
    rig.page->load();
    QTRY_VERIFY(rig.services->config().has_value());
    QTRY_VERIFY(!rig.page->loading());
    QCOMPARE(rig.session->stateName(), QStringLiteral("guest"));
    QVERIFY(!outage);
    QVERIFY(!rig.page->hasError());
    QVERIFY(!rig.platform.secrets->values.contains(QStringLiteral("ACCESS_TOKEN")));
    QCOMPARE(rig.requestsTo(QStringLiteral("/v1/config/get")), 2);

    // A service that refuses the guest's request too is not asked in a loop.
    Rig refusing;
    refusing.platform.secrets->values.insert(QStringLiteral("ACCESS_TOKEN"), QStringLiteral("t"));
    refusing.configDown = true;
    refusing.configExpired = true;
    refusing.page->load();
    QTRY_COMPARE(refusing.session->stateName(), QStringLiteral("guest"));
    QTRY_VERIFY(!refusing.page->loading());
    QTest::qWait(200);
    QCOMPARE(refusing.requestsTo(QStringLiteral("/v1/config/get")), 2);
}
