// Icons on a machine without the icon font package: fontconfig is told to reject the system's copy of
// the font before the app starts, and every icon of the home screens must still be one glyph of the
// font the app carries, not the icon's name spelled out.

#include "core/app_theme.h"
#include "features/home/desktop_home_page.h"
#include "ui_harness.h"

#include <QFontDatabase>
#include <QQuickWindow>
#include <QTemporaryDir>

using namespace orvane;
using namespace orvane::test;

class TestIconFontWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void iconsDrawWithoutTheSystemFont();
};

namespace {
// The icon texts on screen: (text, width it takes, pixel size).
struct IconText
{
    QString text;
    qreal width;
    int pixelSize;
};

void collectIcons(QQuickItem *parent, QList<IconText> *icons)
{
    for (QQuickItem *child : parent->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->inherits("QQuickText")) {
            const QFont font = child->property("font").value<QFont>();
            const QString text = child->property("text").toString();
            if (font.family() == AppTheme::dark().iconFontFamily && !text.isEmpty())
                *icons << IconText{text, child->implicitWidth(), font.pixelSize()};
        }
        collectIcons(child, icons);
    }
}

void expectGlyphs(UiHarness &ui, const char *screen)
{
    QList<IconText> icons;
    collectIcons(ui.window.contentItem(), &icons);
    QVERIFY2(icons.size() >= 3, screen);
    QStringList spelled;
    for (const IconText &icon : icons)
        // One glyph is about as wide as it is tall; a name spelled out in a text face is far wider.
        if (icon.width > icon.pixelSize * 1.5)
            spelled << QStringLiteral("%1 (%2 px wide at %3 px)").arg(icon.text).arg(icon.width).arg(icon.pixelSize);
    QVERIFY2(spelled.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QLatin1StringView(screen), spelled.join(QStringLiteral(", ")))));
}
} // namespace

void TestIconFontWindow::iconsDrawWithoutTheSystemFont()
{
    // The system's copy is hidden (set up in main, before the application read its fonts).
    QVERIFY(!QFontDatabase::families().contains(AppTheme::dark().iconFontFamily));

    UiHarness ui;
    ui.start();
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("signInButton")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(ui.shows(QStringLiteral("promoCarousel")), 10000);
    QTest::qWait(300);
    ui.screenshot(QStringLiteral("82-icons-without-system-font"));
    expectGlyphs(ui, "home");

    ui.root->home()->show(DesktopHomePage::Section::Live);
    QTRY_VERIFY_WITH_TIMEOUT(ui.item(QStringLiteral("matchCard0")) && !ui.root->home()->loading(), 10000);
    expectGlyphs(ui, "matches");
}

int main(int argc, char **argv)
{
    // Every font the system has, but the icon font package's.
    QTemporaryDir fontconfig;
    QFile conf(fontconfig.filePath(QStringLiteral("fonts.conf")));
    if (!conf.open(QIODevice::WriteOnly))
        return 1;
    conf.write(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <selectfont><rejectfont><pattern><patelt name="family"><string>Material Icons</string></patelt></pattern></rejectfont></selectfont>
</fontconfig>
)");
    conf.close();
    qputenv("FONTCONFIG_FILE", conf.fileName().toLocal8Bit());

    QGuiApplication app(argc, argv);
    TestIconFontWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_icon_font_window.moc"
