// The home screen in the real app window under Xvfb against the reference service: the sections and
// their lists, the viewing gate sending a guest to the sign-in page, signing in there, opening a match
// and a channel's source picker, and the settings view.

#include "ui_harness.h"

#include "features/home/desktop_home_page.h"
#include "features/home/promo_carousel.h"

#include "await.h"
#include "test_http_server.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickWindow>
#include <QSignalSpy>

using namespace orvane;
using namespace orvane::test;

class TestHomeWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void guestToSignInToMatch();
    void appMessageDialog();
    void carousel();
    void gridGeometryAndLogos();
    void freeAccountAndSignOut();
    void singleTabHasNoBar();
    void bottomStripAndListErrors();
    void serviceUnreachable();
    void serviceTextsArePlain();
    void shapedPictures();
    void hiddenScoresOnCards();
};

namespace {
// The largest difference of the two colours' channels.
int colourDistance(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// The window picture's colour at a point of an item.
QColor pixelAt(const QImage &shot, QQuickItem *item, QPointF at)
{
    const QPointF scene = item->mapToScene(at) * shot.devicePixelRatio();
    return shot.pixelColor(scene.toPoint());
}

// How many pixels of an item's area are within `tolerance` of `colour`.
int pixelsNear(const QImage &shot, QQuickItem *item, const QColor &colour, int tolerance = 40)
{
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRect pixels = QRectF(area.topLeft() * shot.devicePixelRatio(), area.size() * shot.devicePixelRatio()).toRect();
    int count = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            count += colourDistance(shot.pixelColor(x, y), colour) <= tolerance;
    return count;
}

} // namespace

void TestHomeWindow::guestToSignInToMatch()
{
    UiHarness ui;
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("promoCarousel")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!ui.root->updateVersion().isEmpty(), 10000);
    ui.root->dismissUpdate();

    // An unselected pill keeps its grey label under the pointer; the sign-in button's hover change
    // takes 140 ms.
    QQuickItem *livePill = ui.item(QStringLiteral("pillLive"));
    const QColor grey = livePill->property("ink").value<QColor>();
    const QPoint pillCentre = livePill->mapToScene(QPointF(livePill->width() / 2, livePill->height() / 2)).toPoint();
    QTest::mouseMove(&ui.window, pillCentre);
    QTRY_VERIFY(livePill->property("hovered").toBool());
    QCOMPARE(livePill->property("ink").value<QColor>(), grey);
    QCOMPARE(ui.item(QStringLiteral("signInButton"))->property("hoverDuration").toInt(), 140);

    QVERIFY(ui.click(ui.item(QStringLiteral("pillLive"))));
    QTRY_VERIFY_WITH_TIMEOUT(ui.item(QStringLiteral("matchCard0")) && !ui.root->home()->loading(), 10000);
    QVERIFY(ui.shows(QStringLiteral("subTabBar")));
    QTest::qWait(500);
    ui.screenshot(QStringLiteral("50-home-live"));

    // A guest who opens a match is sent to sign in.
    QVERIFY(ui.click(ui.item(QStringLiteral("matchCard0"))));
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("loginPage")), 5000);
    QTest::qWait(500);
    ui.screenshot(QStringLiteral("51-sign-in"));
    // The user name has the focus; Return moves to the password.
    ui.type(QStringLiteral("  demo "));
    QTest::keyClick(&ui.window, Qt::Key_Return);
    ui.type(QStringLiteral("wrong"));
    QTest::keyClick(&ui.window, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("loginError")), 5000);
    ui.screenshot(QStringLiteral("52-sign-in-error"));
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&ui.window, Qt::Key_Backspace);
    ui.type(QStringLiteral("demo1234"));
    QTest::keyClick(&ui.window, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!ui.shows(QStringLiteral("loginPage")), 5000);
    QCOMPARE(ui.root->session()->stateName(), QStringLiteral("authenticated"));
    QTRY_VERIFY(ui.shows(QStringLiteral("accountButton")));

    // Premium now: the match opens.
    QVERIFY(ui.click(ui.item(QStringLiteral("matchCard0"))));
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("matchDetailPage")), 5000);
    QTest::keyClick(&ui.window, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!ui.shows(QStringLiteral("matchDetailPage")), 5000);
    QTest::qWait(500); // the screen's exit transition

    // Channels: a channel's links in the picker.
    QVERIFY(ui.click(ui.item(QStringLiteral("pillChannels"))));
    QTRY_VERIFY_WITH_TIMEOUT(ui.item(QStringLiteral("channelCard0")) && !ui.root->home()->loading(), 10000);
    QTest::qWait(400);
    ui.screenshot(QStringLiteral("53-home-channels"));
    QVERIFY(ui.click(ui.item(QStringLiteral("channelCard0"))));
    QTRY_VERIFY_WITH_TIMEOUT(ui.item(QStringLiteral("sourcePicker")), 5000);
    QTest::qWait(300);
    ui.screenshot(QStringLiteral("54-source-picker"));
    // A source the built-in player plays can join the multi-view from here (the web page cannot);
    // the picker closes, nothing plays yet, and the app bar offers the multi-view with its count.
    QVERIFY(ui.shows(QStringLiteral("sourceAddToMultiView0")));
    QVERIFY(!ui.shows(QStringLiteral("sourceAddToMultiView1")));
    QVERIFY(ui.click(ui.item(QStringLiteral("sourceAddToMultiView0"))));
    QTRY_VERIFY(!ui.item(QStringLiteral("sourcePicker")));
    QTRY_VERIFY(ui.shows(QStringLiteral("multiViewButton")));
    QCOMPARE(ui.item(QStringLiteral("multiViewButton"))->property("text").toString(), QStringLiteral("Multi-view (1)"));
    QCOMPARE(ui.root->services()->multiView()->streams().first().title, QStringLiteral("Orvane Sports"));
    QVERIFY(!ui.shows(QStringLiteral("playerPage")));
    QTest::qWait(300); // the bar lays its row out again with the entry in it

    // The account menu: status, settings, restart, version, logout.
    QVERIFY(ui.click(ui.item(QStringLiteral("accountButton"))));
    QTRY_VERIFY(ui.shows(QStringLiteral("accountMenuContent")));
    QCOMPARE(ui.item(QStringLiteral("accountStatus"))->property("text").toString(), ui.root->home()->accountStatus());
    QTest::qWait(300);
    ui.screenshot(QStringLiteral("56-account-menu"));
    QVERIFY(ui.click(ui.item(QStringLiteral("menuSettings"))));
    QTRY_VERIFY(ui.shows(QStringLiteral("settingsView")));
    QCOMPARE(ui.root->home()->sectionText(), QStringLiteral("account"));

    // The support menu.
    QVERIFY(ui.click(ui.item(QStringLiteral("supportButton"))));
    QTRY_VERIFY(ui.shows(QStringLiteral("supportMenuContent")));
    QTest::qWait(300);
    ui.screenshot(QStringLiteral("57-support-menu"));
    QTest::keyClick(&ui.window, Qt::Key_Escape);

    // Settings.
    ui.root->home()->setSection(QStringLiteral("account"));
    QTRY_VERIFY(ui.shows(QStringLiteral("settingsView")));
    QTest::qWait(400);
    ui.screenshot(QStringLiteral("55-settings"));
}

void TestHomeWindow::bottomStripAndListErrors()
{
    UiHarness ui;
    ui.startAsGuest();
    // A guest sees the notice in the bottom strip.
    QTRY_VERIFY(ui.shows(QStringLiteral("marquee")));
    QVERIFY(!ui.shows(QStringLiteral("expiryBanner")));
    // It scrolls, on whichever path the window draws with, and fades its edges while it moves.
    QQuickItem *row = ui.item(QStringLiteral("marqueeRow"));
    QVERIFY(row);
    const qreal start = row->x();
    QTRY_VERIFY_WITH_TIMEOUT(row->x() < start - 4, 3000);
    QVERIFY(ui.shows(QStringLiteral("marqueeFadeLeft")));

    // An account in its last days: the expiry banner replaces the notice, and goes when signed out.
    QVERIFY2(await(ui.root->session()->login(QStringLiteral("expiring"), QStringLiteral("expiring1234"))),
             qPrintable(ui.root->session()->errorText()));
    QTRY_VERIFY(ui.shows(QStringLiteral("expiryBanner")));
    QVERIFY(!ui.shows(QStringLiteral("marquee")));
    QCOMPARE(ui.item(QStringLiteral("expiryBannerText"))->property("text").toString(), ui.root->accountPanel()->bannerText());
    QVERIFY(ui.item(QStringLiteral("expiryBanner"))->height() > 0);
    QCOMPARE(ui.item(QStringLiteral("expiryBanner"))->mapToScene(QPointF(0, ui.item(QStringLiteral("expiryBanner"))->height())).y(),
             qreal(ui.window.height()));
    // The account button shows the account's name.
    QCOMPARE(ui.item(QStringLiteral("accountButtonName"))->property("text").toString(), QStringLiteral("expiring"));
    QTest::qWait(400);
    ui.screenshot(QStringLiteral("67-home-expiry-banner"));
    await(ui.root->session()->logout(true));
    QTRY_VERIFY(!ui.shows(QStringLiteral("expiryBanner")));
    QTRY_VERIFY(ui.shows(QStringLiteral("marquee")));

    // A list that fails shows "Exception: " and the message with Retry; Retry loads it again.
    addReferenceFault(ui.server->contentBaseUrl(), "ui-admin", R"({"path":"/v1/matches","status":503,"times":1})");
    QVERIFY(ui.click(ui.item(QStringLiteral("pillLive"))));
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("listError")), 10000);
    QVERIFY(ui.root->home()->errorText().startsWith(QStringLiteral("Exception: ")));
    QQuickItem *error = ui.item(QStringLiteral("listError"));
    const auto texts = error->findChildren<QQuickItem *>();
    QVERIFY(std::any_of(texts.begin(), texts.end(),
                        [&](QQuickItem *t) { return t->property("text").toString() == ui.root->home()->errorText(); }));
    QTest::qWait(300);
    ui.screenshot(QStringLiteral("68-home-list-error"));
    QQuickItem *retry = nullptr;
    for (QQuickItem *t : texts)
        if (t->objectName() == QLatin1StringView("retryButton"))
            retry = t;
    QVERIFY(ui.click(retry));
    QTRY_VERIFY_WITH_TIMEOUT(ui.item(QStringLiteral("matchCard0")) && !ui.root->home()->loading(), 10000);
    QVERIFY(!ui.shows(QStringLiteral("listError")));
}

void TestHomeWindow::serviceUnreachable()
{
    // The content server fails the configuration at start (the session's request and the home
    // screen's): the home screen says so, and its Retry brings the slides.
    UiHarness ui;
    addReferenceFault(ui.server->contentBaseUrl(), "ui-admin", R"({"path":"/v1/config/get","status":503,"times":2})");
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homeUnreachable")), 10000);
    QVERIFY(!ui.shows(QStringLiteral("promoCarousel")));
    QVERIFY(!ui.shows(QStringLiteral("pillChannels")));
    QTest::qWait(300);
    ui.screenshot(QStringLiteral("69-home-unreachable"));
    QQuickItem *retry = nullptr;
    for (QQuickItem *t : ui.item(QStringLiteral("homeUnreachable"))->findChildren<QQuickItem *>())
        if (t->objectName() == QLatin1StringView("retryButton"))
            retry = t;
    QVERIFY(ui.click(retry));
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("promoCarousel")), 10000);
    QVERIFY(!ui.shows(QStringLiteral("homeUnreachable")));
    QTRY_VERIFY(ui.shows(QStringLiteral("pillChannels")));
}

void TestHomeWindow::serviceTextsArePlain()
{
    // Markup in the service's texts (team, league and channel names, the notice, slide texts) is
    // shown as text: an image tag in them fetches nothing.
    TestHttpServer lists;
    QVERIFY(lists.start());
    const QByteArray tag = "<img src='" + lists.baseUrl().toUtf8() + "/probe.png'><b>bold</b>";
    lists.setHandler([&tag](const RecordedRequest &r) {
        if (r.path == QLatin1StringView("/channels"))
            return CannedReply::json(200, R"({"status":true,"message":"ok","data":[{"name":")" + tag + R"(","streams":[]}]})");
        return CannedReply::json(200,
                                 R"({"status":true,"message":"ok","data":[{"id":"m1","home_team":")" + tag + R"(","away_team":")" + tag
                                     + R"(","league_name":")" + tag + R"(","time":"2030-01-01T10:00:00Z"}]})");
    });
    QJsonObject overrides = UiHarness::withoutAppMessage();
    const QString text = QString::fromUtf8(tag);
    overrides.insert(
        QStringLiteral("live_tabs"),
        QJsonArray{QJsonObject{{QStringLiteral("name"), text}, {QStringLiteral("url"), lists.baseUrl() + QStringLiteral("/matches")}}});
    overrides.insert(QStringLiteral("channel_tabs"),
                     QJsonArray{QJsonObject{{QStringLiteral("name"), text},
                                            {QStringLiteral("url"), lists.baseUrl() + QStringLiteral("/channels")},
                                            {QStringLiteral("enabled"), true}}});
    overrides.insert(QStringLiteral("marquee_text"), QJsonObject{{QStringLiteral("content"), text}});
    overrides.insert(QStringLiteral("carousel_sliders"),
                     QJsonArray{QJsonObject{{QStringLiteral("cover"), QStringLiteral("covers/1.png")},
                                            {QStringLiteral("title"), text},
                                            {QStringLiteral("subtitle"), text},
                                            {QStringLiteral("badge"), text}}});
    UiHarness ui({}, overrides);
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("promoCarousel")), 10000);
    QTRY_VERIFY(ui.shows(QStringLiteral("marquee")));
    QVERIFY(ui.click(ui.item(QStringLiteral("pillLive"))));
    QTRY_VERIFY_WITH_TIMEOUT(ui.item(QStringLiteral("matchCard0")) && !ui.root->home()->loading(), 10000);
    QTest::qWait(300);
    ui.screenshot(QStringLiteral("70-home-markup-as-text"));
    QVERIFY(ui.click(ui.item(QStringLiteral("pillChannels"))));
    QTRY_VERIFY_WITH_TIMEOUT(ui.item(QStringLiteral("channelCard0")) && !ui.root->home()->loading(), 10000);
    QTest::qWait(500);
    QCOMPARE(lists.requests().size() >= 2, true);
    for (const RecordedRequest &r : lists.requests())
        QVERIFY2(r.path != QLatin1StringView("/probe.png"), "markup in a service text made a request");
    // The card shows the tag's own characters.
    QQuickItem *card = ui.item(QStringLiteral("channelCard0"));
    const auto texts = card->findChildren<QQuickItem *>();
    QVERIFY(std::any_of(texts.begin(), texts.end(), [&](QQuickItem *t) { return t->property("text").toString() == text; }));
}

// Spoiler-free mode from the settings: the live cards keep their scores back, each until its own
// "Show score" is pressed (a guest's press on it does not open the match).
void TestHomeWindow::hiddenScoresOnCards()
{
    UiHarness ui;
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("homePage")), 10000);
    ui.root->home()->setSection(QStringLiteral("account"));
    QTRY_VERIFY(ui.shows(QStringLiteral("hideScoresSwitch")));
    QVERIFY(ui.shows(QStringLiteral("hideScoresHint")));
    QVERIFY(ui.click(QStringLiteral("hideScoresSwitch")));
    QTRY_VERIFY(ui.root->services()->scores()->hideScores());
    QTest::qWait(300);
    ui.screenshot(QStringLiteral("55b-settings-hide-scores"));

    QVERIFY(ui.click(ui.item(QStringLiteral("pillLive"))));
    QTRY_VERIFY_WITH_TIMEOUT(ui.item(QStringLiteral("matchCard1")) && !ui.root->home()->loading(), 10000);
    // Whether a part of a card is on screen (false when the card or the part is not there at all).
    const auto cardShows = [&ui](int card, const char *name) {
        QQuickItem *c = ui.item(QStringLiteral("matchCard%1").arg(card));
        QQuickItem *part = c ? UiHarness::visualChild(c, QString::fromLatin1(name)) : nullptr;
        return part && part->isVisible();
    };
    // The live ones keep their score back; the one still to come shows "VS" as ever.
    for (int card : {0, 1})
        QTRY_VERIFY(cardShows(card, "showScoreButton") && !cardShows(card, "scoreBox"));
    QVERIFY(cardShows(2, "scoreBox") && !cardShows(2, "showScoreButton"));
    QTest::qWait(300);
    ui.screenshot(QStringLiteral("50b-home-live-scores-hidden"));

    // A click on the eye shows that match's score and opens nothing (a guest's click on the card
    // would ask to sign in).
    QSignalSpy signIn(ui.root->home(), &DesktopHomePage::loginRequested);
    QVERIFY(ui.click(UiHarness::visualChild(ui.item(QStringLiteral("matchCard1")), QStringLiteral("showScoreButton"))));
    QTRY_VERIFY(cardShows(1, "scoreBox"));
    QTest::qWait(500);
    QCOMPARE(signIn.size(), 0);
    QVERIFY(!ui.shows(QStringLiteral("loginPage")));
    QVERIFY(cardShows(0, "showScoreButton")); // the other match's stays back

    // By keys: the grid's current card, S.
    QQuickItem *grid = ui.item(QStringLiteral("matchGrid"));
    for (int i = 0; i < 30 && !grid->hasActiveFocus(); ++i)
        QTest::keyClick(&ui.window, Qt::Key_Tab);
    QVERIFY(grid->hasActiveFocus());
    QTRY_COMPARE(grid->property("currentIndex").toInt(), 0);
    QTest::keyClick(&ui.window, Qt::Key_S);
    QTRY_VERIFY(cardShows(0, "scoreBox"));
    QCOMPARE(signIn.size(), 0);
}

QTEST_MAIN(TestHomeWindow)
void TestHomeWindow::appMessageDialog()
{
    {
        // The reference service's message: picture, title, text, close and action buttons.
        UiHarness ui({}, QJsonObject{});
        ui.start();
        QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("appMessageDialog")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ui.item(QStringLiteral("appMessageCover"))->height() > 0, 5000);
        QVERIFY(ui.shows(QStringLiteral("appMessageAction")));
        QTest::qWait(800); // the picture arrives
        ui.screenshot(QStringLiteral("58-app-message"));
        QVERIFY2(ui.unnamedControls().isEmpty(), qPrintable(ui.unnamedControls().join(QStringLiteral("; "))));
        QVERIFY(ui.click(ui.item(QStringLiteral("appMessageAction"))));
        QTRY_VERIFY(!ui.item(QStringLiteral("appMessageDialog")));
        QTRY_COMPARE(ui.platform().urls->opened.size(), 1);
        QVERIFY(ui.platform().urls->opened[0].path().endsWith(QLatin1StringView("/news")));
        // Refreshing does not bring it back.
        ui.root->home()->load();
        QTRY_VERIFY(!ui.root->home()->loading());
        QTest::qWait(300);
        QVERIFY(!ui.item(QStringLiteral("appMessageDialog")));
    }
    {
        // A picture asked for without a cover, an address without a label: no picture, one button.
        const QJsonObject message{{QStringLiteral("title"), QStringLiteral("Maintenance tonight")},
                                  {QStringLiteral("content"), QStringLiteral("Streams pause from 02:00 to 03:00.")},
                                  {QStringLiteral("show_status"), true},
                                  {QStringLiteral("show_image"), true},
                                  {QStringLiteral("cover"), QString()},
                                  {QStringLiteral("action_url"), QStringLiteral("http://127.0.0.1:1/x")},
                                  {QStringLiteral("action_text"), QString()}};
        UiHarness ui({}, QJsonObject{{QStringLiteral("app_message"), message}});
        ui.start();
        QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("appMessageDialog")), 10000);
        QVERIFY(!ui.shows(QStringLiteral("appMessageCover")));
        QVERIFY(!ui.shows(QStringLiteral("appMessageAction")));
        QQuickItem *close = ui.item(QStringLiteral("appMessageClose"));
        QCOMPARE(close->width(), ui.item(QStringLiteral("appMessagePanel"))->width() - 48);
        QTest::qWait(300);
        ui.screenshot(QStringLiteral("59-app-message-plain"));
        // A click outside the panel closes it; nothing opens.
        QTest::mouseClick(&ui.window, Qt::LeftButton, {}, QPoint(10, ui.window.height() - 10));
        QTRY_VERIFY(!ui.item(QStringLiteral("appMessageDialog")));
        QVERIFY(ui.platform().urls->opened.isEmpty());
    }
}

void TestHomeWindow::carousel()
{
    UiHarness ui;
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("promoCarousel")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!ui.root->updateVersion().isEmpty(), 10000);
    ui.root->dismissUpdate();
    QQuickItem *carousel = ui.item(QStringLiteral("promoCarousel"));
    auto *pager = carousel->findChild<PromoCarouselState *>(QStringLiteral("carouselState"));
    QVERIFY(pager);
    QCOMPARE(pager->count(), 3);
    QVERIFY(pager->autoAdvancing());
    // No tick in the middle of the arrow steps; the auto-advance is checked on its own below.
    pager->setAdvancePeriod(std::chrono::minutes(1));
    QTRY_COMPARE(carousel->property("position").toReal(), 0.0);
    QTest::qWait(800);
    ui.screenshot(QStringLiteral("60-home-carousel"));
    // Only the slide in view and its neighbours hold a picture; the others load theirs as they come
    // next to the one in view.
    const auto picture = [&](int slide) {
        return ui.item(QStringLiteral("promoSlide%1").arg(slide))->findChild<QQuickItem *>(QStringLiteral("promoPicture"));
    };
    QTRY_COMPARE(picture(0)->property("status").toInt(), 1); // Image.Ready
    QVERIFY(!picture(1)->property("source").toUrl().isEmpty());
    QVERIFY(picture(2)->property("source").toUrl().isEmpty());

    // The left arrow on the first slide goes to the last; the right arrow from there to the first.
    QVERIFY(ui.click(ui.item(QStringLiteral("carouselLeft"))));
    QTRY_COMPARE(pager->currentIndex(), 2);
    QTRY_COMPARE(carousel->property("position").toReal(), 2.0);
    QVERIFY(ui.click(ui.item(QStringLiteral("carouselRight"))));
    QTRY_COMPARE(carousel->property("position").toReal(), 0.0);
    QCOMPARE(pager->currentIndex(), 0);
    // The texts follow the slide in view.
    QCOMPARE(ui.item(QStringLiteral("heroTitle"))->property("text").toString(), QStringLiteral("ပွဲတိုင်း တိုက်ရိုက်"));
    QVERIFY(ui.click(ui.item(QStringLiteral("carouselRight"))));
    QTRY_COMPARE(carousel->property("position").toReal(), 1.0);
    QCOMPARE(ui.item(QStringLiteral("heroTitle"))->property("text").toString(), QStringLiteral("Match day, every day"));
    QTRY_COMPARE(picture(2)->property("status").toInt(), 1);

    // Leaving the home section takes the carousel with its timer; back again, it starts at the first slide.
    QPointer<PromoCarouselState> left(pager);
    ui.root->home()->setSection(HomeSection::Live);
    QTRY_VERIFY(!left);
    ui.root->home()->setSection(HomeSection::Home);
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("promoCarousel")), 10000);
    carousel = ui.item(QStringLiteral("promoCarousel"));
    pager = carousel->findChild<PromoCarouselState *>(QStringLiteral("carouselState"));
    QVERIFY(pager);
    QCOMPARE(pager->currentIndex(), 0);
    QCOMPARE(carousel->property("position").toReal(), 0.0);
    QVERIFY(pager->autoAdvancing());

    // By itself it turns on, wrapping after the last.
    pager->setAdvancePeriod(std::chrono::milliseconds(700));
    QTRY_COMPARE_WITH_TIMEOUT(pager->currentIndex(), 2, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(pager->currentIndex(), 0, 3000);

    // A slide's button opens its link through the home screen.
    QTRY_COMPARE(carousel->property("position").toReal(), 0.0);
    pager->setAdvancePeriod(std::chrono::minutes(1));
    QVERIFY(ui.click(ui.item(QStringLiteral("heroOpen"))));
    QTRY_COMPARE(ui.platform().urls->opened.size(), 1);

    // Four slides shrinking to two while the third is shown: the second is in view.
    const QVariantList four = ui.root->home()->slideRows() + QVariantList{ui.root->home()->slideRows().first()};
    carousel->setProperty("slides", four);
    QVERIFY(ui.click(ui.item(QStringLiteral("carouselLeft"))));
    QTRY_COMPARE(carousel->property("position").toReal(), 3.0);
    QVERIFY(ui.click(ui.item(QStringLiteral("carouselLeft"))));
    QTRY_COMPARE(carousel->property("position").toReal(), 2.0);
    QCOMPARE(pager->currentIndex(), 2);
    carousel->setProperty("slides", four.mid(0, 2));
    QCOMPARE(pager->currentIndex(), 1);
    QTRY_COMPARE(carousel->property("position").toReal(), 1.0);

    // One slide without a title: no texts, arrows, dots or auto-advance; the picture still opens its link.
    QVariantMap only = four.first().toMap();
    only[QStringLiteral("title")] = QString();
    carousel->setProperty("slides", QVariantList{only});
    QVERIFY(!pager->autoAdvancing());
    QVERIFY(!ui.shows(QStringLiteral("heroCopy")));
    QVERIFY(!ui.shows(QStringLiteral("carouselLeft")));
    QVERIFY(!ui.shows(QStringLiteral("carouselDots")));
    QVERIFY(ui.click(ui.item(QStringLiteral("promoSlide0"))));
    QTRY_COMPARE(ui.platform().urls->opened.size(), 2);
    // The slide kept its place through the changes; its picture, let go of while it was far from
    // view, is loaded again before the picture is taken.
    QTRY_COMPARE_WITH_TIMEOUT(picture(0)->property("status").toInt(), 1, 10000); // Image.Ready
    ui.screenshot(QStringLiteral("61-home-carousel-one"));
}

void TestHomeWindow::gridGeometryAndLogos()
{
    UiHarness ui;
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("promoCarousel")), 10000);
    ui.root->home()->setSection(QStringLiteral("live"));
    QTRY_VERIFY_WITH_TIMEOUT(ui.item(QStringLiteral("matchCard0")) && !ui.root->home()->loading(), 10000);
    QQuickItem *grid = ui.item(QStringLiteral("matchGrid"));

    // 1000 wide inside the 32 side paddings: three columns sharing what two gaps of 16 leave; 800: two.
    for (const auto &[inner, columns] : {std::pair{1000, 3}, std::pair{800, 2}}) {
        ui.window.resize(inner + 64, 800);
        QTRY_COMPARE(grid->property("columns").toInt(), columns);
        QTRY_COMPARE(grid->property("tileWidth").toReal(), (inner - (columns - 1) * 16.0) / columns);
        QTRY_COMPARE(ui.item(QStringLiteral("matchCard0"))->width(), (inner - (columns - 1) * 16.0) / columns);
        QCOMPARE(ui.item(QStringLiteral("matchCard0"))->height(), 180.0);
    }
    ui.window.resize(1280, 800);

    // A logo that fails leaves the football fallback in the same 40 square.
    QQuickItem *card = ui.item(QStringLiteral("matchCard0"));
    QQuickItem *logo = nullptr;
    for (QQuickItem *i : card->findChildren<QQuickItem *>())
        if (QString::fromLatin1(i->metaObject()->className()).startsWith(QLatin1StringView("NetworkLogo"))) {
            logo = i;
            break;
        }
    QVERIFY(logo);
    QTRY_VERIFY(!UiHarness::visualChild(logo, QStringLiteral("logoFallback"))); // made only when needed
    logo->setProperty("source", ui.server->contentBaseUrl() + QStringLiteral("/images/none/missing.png"));
    QTRY_VERIFY(UiHarness::visualChild(logo, QStringLiteral("logoFallback"))
                && UiHarness::visualChild(logo, QStringLiteral("logoFallback"))->isVisible());
    QCOMPARE(logo->width(), 40.0);
    QCOMPARE(UiHarness::visualChild(logo, QStringLiteral("logoFallback"))->width(), 40.0);
    // Hovering a card frames it.
    QTest::mouseMove(&ui.window, ui.item(QStringLiteral("matchCard2"))->mapToScene(QPointF(100, 100)).toPoint());
    QTest::qWait(400);
    ui.screenshot(QStringLiteral("62-home-grid-hover"));

    ui.root->home()->setSection(QStringLiteral("channels"));
    QTRY_VERIFY_WITH_TIMEOUT(ui.item(QStringLiteral("channelCard0")) && !ui.root->home()->loading(), 10000);
    QQuickItem *channels = ui.item(QStringLiteral("channelGrid"));
    QCOMPARE(channels->property("columns").toInt(), int(std::ceil((1280 - 64) / (160.0 + 12))));
    QCOMPARE(ui.item(QStringLiteral("channelCard0"))->height(), 170.0);
    QTest::mouseMove(&ui.window, ui.item(QStringLiteral("channelCard1"))->mapToScene(QPointF(60, 60)).toPoint());
    QTest::qWait(800);
    ui.screenshot(QStringLiteral("63-home-channels-hover"));
}

void TestHomeWindow::freeAccountAndSignOut()
{
    UiHarness ui;
    ui.startAsGuest();
    QVERIFY(ui.click(ui.item(QStringLiteral("signInButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("loginPage")), 5000);
    QTest::qWait(300);
    ui.type(QStringLiteral("free"));
    QTest::keyClick(&ui.window, Qt::Key_Return);
    ui.type(QStringLiteral("free1234"));
    QTest::keyClick(&ui.window, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!ui.shows(QStringLiteral("loginPage")), 5000);
    QTRY_VERIFY(ui.shows(QStringLiteral("accountButton")));
    QTest::qWait(500); // the sign-in page's exit transition

    // Highlights; a free account that opens one gets the premium dialog.
    QVERIFY(ui.click(ui.item(QStringLiteral("pillHighlight"))));
    QTRY_VERIFY_WITH_TIMEOUT(ui.item(QStringLiteral("matchCard0")) && !ui.root->home()->loading(), 10000);
    QCOMPARE(ui.item(QStringLiteral("sectionTitle"))->property("text").toString(), QStringLiteral("Highlights"));
    QTest::qWait(500);
    ui.screenshot(QStringLiteral("64-home-highlight"));
    QVERIFY(ui.click(ui.item(QStringLiteral("matchCard0"))));
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("premiumDialog")), 5000);
    QVERIFY(!ui.item(QStringLiteral("matchDetailPage")));
    QTest::qWait(300);
    ui.screenshot(QStringLiteral("65-premium-dialog"));
    QVERIFY2(ui.unnamedControls().isEmpty(), qPrintable(ui.unnamedControls().join(QStringLiteral("; "))));
    QVERIFY(ui.click(ui.item(QStringLiteral("premiumClose"))));
    QTRY_VERIFY(!ui.item(QStringLiteral("premiumDialog")));

    // Logout asks first; then the app bar offers sign-in again.
    QVERIFY(ui.click(ui.item(QStringLiteral("accountButton"))));
    QTRY_VERIFY(ui.shows(QStringLiteral("accountMenuContent")));
    QVERIFY(ui.click(ui.item(QStringLiteral("menuLogout"))));
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("confirmDialog")), 5000);
    QTest::qWait(300);
    ui.screenshot(QStringLiteral("66-logout-confirm"));
    QVERIFY(ui.click(ui.item(QStringLiteral("confirmAccept"))));
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("signInButton")), 5000);
    QCOMPARE(ui.root->session()->stateName(), QStringLiteral("guest"));
    QVERIFY(!ui.shows(QStringLiteral("accountButton")));
}

void TestHomeWindow::singleTabHasNoBar()
{
    QJsonObject overrides = UiHarness::withoutAppMessage();
    overrides.insert(
        QStringLiteral("highlight_tabs"),
        QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("Only")}, {QStringLiteral("url"), QStringLiteral("  ")}}});
    UiHarness ui({}, overrides);
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("promoCarousel")), 10000);
    ui.root->home()->setSection(QStringLiteral("highlight"));
    QTRY_VERIFY_WITH_TIMEOUT(!ui.root->home()->loading(), 10000);
    // One tab: no sub-tab bar; its blank address gives an empty list, shown as such.
    QVERIFY(!ui.shows(QStringLiteral("subTabBar")));
    QCOMPARE(ui.item(QStringLiteral("subTabBar"))->height(), 0.0);
    QVERIFY(!ui.shows(QStringLiteral("matchGrid")));
    QVERIFY(ui.root->home()->countText().isEmpty());
}

// Pictures shaped in their own pixels, which the software scene graph draws as the OpenGL one does
// (CTest runs this case under both): the message cover with the panel's rounded top corners, the
// pills' section pictures in their label's colour, and a channel logo's rounded corners.
void TestHomeWindow::shapedPictures()
{
    UiHarness ui({}, QJsonObject{}); // the service's message, with its cover
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("appMessageDialog")), 10000);
    QQuickItem *panel = ui.item(QStringLiteral("appMessagePanel"));
    QQuickItem *coverArea = ui.item(QStringLiteral("appMessageCover"));
    QTRY_VERIFY_WITH_TIMEOUT(coverArea->height() > 0, 5000);
    const QColor surface = panel->property("color").value<QColor>();
    const qreal radius = panel->property("radius").toReal();
    // The picture shows across the area; the panel's corner, outside its rounded outline, shows what
    // lies beside the panel (the dimmed page), not the picture.
    auto coverShown = [&] {
        const QImage shot = ui.window.grabWindow();
        const QColor middle = pixelAt(shot, coverArea, QPointF(coverArea->width() / 2, coverArea->height() / 2));
        const QColor edge = pixelAt(shot, coverArea, QPointF(radius + 4, 2));
        const QColor corner = pixelAt(shot, panel, QPointF(2, 2));
        const QColor beside = pixelAt(shot, panel, QPointF(-3, 2));
        return colourDistance(middle, surface) > 40 && colourDistance(corner, beside) < 24 && colourDistance(edge, beside) > 40;
    };
    QTRY_VERIFY_WITH_TIMEOUT(coverShown(), 5000);
    // A cover that cannot be fetched leaves the area empty.
    ui.item(QStringLiteral("appMessageDialog"))
        ->setProperty("coverUrl", ui.server->contentBaseUrl() + QStringLiteral("/images/none/missing.png"));
    QQuickItem *coverPicture = coverArea->childItems().value(0);
    QVERIFY(coverPicture);
    QTRY_COMPARE_WITH_TIMEOUT(coverPicture->property("status").toInt(), 3 /* Image.Error */, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(
        colourDistance(pixelAt(ui.window.grabWindow(), coverArea, QPointF(coverArea->width() / 2, coverArea->height() / 2)), surface) < 8,
        5000);
    QVERIFY(ui.click(ui.item(QStringLiteral("appMessageClose"))));
    QTRY_VERIFY(!ui.item(QStringLiteral("appMessageDialog")));
    QTRY_VERIFY_WITH_TIMEOUT(!ui.root->updateVersion().isEmpty(), 10000);
    ui.root->dismissUpdate();

    // A pill's picture takes its label's colour: grey while not selected, black on the white pill.
    QQuickItem *livePill = ui.item(QStringLiteral("pillLive"));
    QQuickItem *liveImage = UiHarness::visualChild(livePill, QStringLiteral("pillImage"));
    QVERIFY(liveImage);
    const QColor grey = livePill->property("ink").value<QColor>();
    QTRY_VERIFY(pixelsNear(ui.window.grabWindow(), liveImage, grey) >= 12);
    QVERIFY(ui.click(livePill));
    QTRY_VERIFY(livePill->property("selected").toBool());
    const QColor black = livePill->property("ink").value<QColor>();
    QVERIFY(colourDistance(black, grey) > 100);
    // (once the pill's fill has turned white; the grey's blue cast sets it apart from the black's
    // edges on white)
    QTRY_VERIFY(pixelsNear(ui.window.grabWindow(), liveImage, black) >= 12 && pixelsNear(ui.window.grabWindow(), liveImage, grey, 12) == 0);

    // A channel logo fills its square but for the corners, which show the card.
    ui.root->home()->setSection(QStringLiteral("channels"));
    QTRY_VERIFY_WITH_TIMEOUT(ui.item(QStringLiteral("channelCard0")) && !ui.root->home()->loading(), 10000);
    QTest::mouseMove(&ui.window, QPoint(ui.window.width() - 10, ui.window.height() / 2)); // no card hovered
    QQuickItem *logo = nullptr;
    for (QQuickItem *i : ui.item(QStringLiteral("channelCard0"))->findChildren<QQuickItem *>())
        if (QString::fromLatin1(i->metaObject()->className()).startsWith(QLatin1StringView("NetworkLogo")))
            logo = i;
    QVERIFY(logo);
    const QColor card = logo->property("backdrop").value<QColor>();
    auto logoShown = [&] {
        const QImage shot = ui.window.grabWindow();
        const qreal side = logo->width();
        return colourDistance(pixelAt(shot, logo, QPointF(1, 1)), card) < 12
            && colourDistance(pixelAt(shot, logo, QPointF(side - 2, side - 2)), card) < 12
            && colourDistance(pixelAt(shot, logo, QPointF(side / 6, side / 2)), card) > 40;
    };
    QTRY_VERIFY_WITH_TIMEOUT(logoShown(), 5000);
}

#include "tst_home_window.moc"
