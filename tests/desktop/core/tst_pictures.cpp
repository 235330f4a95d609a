// The reshaped pictures (rounded, tinted): their addresses, malformed addresses, and their pixels.

#include "core/pictures.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

using namespace orvane;

class TestPictures : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pictureAddresses_data();
    void pictureAddresses();
    void malformedPictureAddresses();
    void picturePixels();
};

namespace {
// The provider's id in an address, as the image loader takes it out.
QString providerId(const QUrl &address) { return address.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1); }
} // namespace

void TestPictures::pictureAddresses_data()
{
    QTest::addColumn<QUrl>("address");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QUrl>("source");
    const QUrl bundled(QStringLiteral("qrc:/Orvane/assets/images/icon_match.png"));
    const QUrl odd(QStringLiteral("http://127.0.0.1:1/a b/c%2Fd.svg?x=1&y=%25#top"));
    QQmlEngine engine;
    Pictures &pictures = *Pictures::create(&engine, nullptr);
    QVERIFY(engine.imageProvider(QStringLiteral("orvane-picture")) && engine.imageProvider(QStringLiteral("orvane-web-picture")));
    QTest::newRow("tinted") << pictures.tinted(bundled, QColor(0x9b, 0xa9, 0xbe)) << "orvane-picture" << bundled;
    QTest::newRow("rounded") << pictures.rounded(bundled, QSizeF(32, 32), 7.68) << "orvane-picture" << bundled;
    QTest::newRow("rounded top, from the network") << pictures.roundedTop(odd, QSizeF(460, 258.75), 18) << "orvane-web-picture" << odd;
}

void TestPictures::pictureAddresses()
{
    QFETCH(QUrl, address);
    QFETCH(QString, provider);
    QFETCH(QUrl, source);
    QCOMPARE(address.scheme(), QStringLiteral("image"));
    QCOMPARE(address.host(), provider);
    // Whatever the source holds (spaces, slashes, a query, a fragment), it comes back whole.
    const std::optional<PictureRecipe> recipe = PictureRecipe::fromId(providerId(address));
    QVERIFY(recipe);
    QCOMPARE(recipe->source, source);
    QCOMPARE(Pictures::urlFor(*recipe), address);
}

void TestPictures::malformedPictureAddresses()
{
    const QString source = QStringLiteral("/qrc%3A%2Fa.png");
    for (const QString &id :
         {QString(), QStringLiteral("tinted"), QStringLiteral("blurred/ff000000") + source, QStringLiteral("tinted/f00") + source,
          QStringLiteral("tinted/gg000000") + source, QStringLiteral("tinted/ff000000/"), QStringLiteral("rounded/96x96"),
          QStringLiteral("rounded/0x96/22") + source, QStringLiteral("rounded/96/22") + source,
          QStringLiteral("rounded/100000x96/22") + source, QStringLiteral("rounded/96x96/-1") + source,
          QStringLiteral("rounded/96xnan/22") + source, QStringLiteral("rounded/96x96/inf") + source})
        QVERIFY2(!PictureRecipe::fromId(id), qPrintable(id));
    Pictures &pictures = *Pictures::create(nullptr, nullptr);
    QVERIFY(pictures.tinted(QUrl(), Qt::black).isEmpty());
    QVERIFY(pictures.rounded(QUrl(QStringLiteral("qrc:/a.png")), QSizeF(0, 10), 4).isEmpty());
}

void TestPictures::picturePixels()
{
    // 40 x 20: red on the left half, blue on the right.
    QImage source(40, 20, QImage::Format_ARGB32);
    source.fill(Qt::red);
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            source.setPixel(x, y, qRgb(0, 0, 255));
    QByteArray png;
    {
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        QVERIFY(source.save(&out, "PNG"));
    }
    auto apply = [&png](const PictureRecipe &recipe, QSize requested) {
        QBuffer in(&png);
        in.open(QIODevice::ReadOnly);
        QString error;
        QSize natural;
        QImage image = recipe.apply(&in, requested, &natural, &error);
        if (natural != QSize(40, 20) || !error.isEmpty())
            qWarning() << "natural size" << natural << "error" << error;
        return image;
    };

    // Rounded: made at the size asked for (twice the box), corners cleared, the rest kept.
    PictureRecipe rounded;
    rounded.kind = PictureRecipe::Kind::rounded;
    rounded.box = QSizeF(20, 10);
    rounded.radius = 5;
    QImage image = apply(rounded, QSize(40, 20));
    QCOMPARE(image.size(), QSize(40, 20));
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(39, 19)), 0);
    QCOMPARE(image.pixelColor(20, 10).alpha(), 255);
    QCOMPARE(image.pixelColor(2, 10), QColor(Qt::red));
    // The top corners only.
    rounded.kind = PictureRecipe::Kind::roundedTop;
    image = apply(rounded, QSize(40, 20));
    QCOMPARE(qAlpha(image.pixel(39, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(0, 19)), 255);
    QCOMPARE(qAlpha(image.pixel(39, 19)), 255);
    // A square box takes the middle of the wide picture, as a cropping fill does; no size asked for
    // means the box's.
    rounded.box = QSizeF(20, 20);
    rounded.radius = 0;
    image = apply(rounded, QSize());
    QCOMPARE(image.size(), QSize(20, 20));
    QCOMPARE(image.pixelColor(5, 10), QColor(Qt::red));
    QCOMPARE(image.pixelColor(15, 10), QColor(Qt::blue));

    // Tinted: every pixel in the colour, its alpha kept; a translucent colour mixes in its share.
    QImage mark(4, 1, QImage::Format_ARGB32);
    mark.setPixel(0, 0, qRgba(255, 255, 255, 255));
    mark.setPixel(1, 0, qRgba(255, 255, 255, 128));
    mark.setPixel(2, 0, qRgba(255, 255, 255, 0));
    mark.setPixel(3, 0, qRgba(0, 0, 0, 255));
    const QImage grey = tintImage(mark, QColor(0x9b, 0xa9, 0xbe)).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(grey.pixel(0, 0), qRgba(0x9b, 0xa9, 0xbe, 255));
    QCOMPARE(qAlpha(grey.pixel(1, 0)), 128);
    QCOMPARE(qAlpha(grey.pixel(2, 0)), 0);
    QCOMPARE(grey.pixel(3, 0), qRgba(0x9b, 0xa9, 0xbe, 255));
    const QImage half = tintImage(mark, QColor(0, 0, 0, 128)).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(half.pixel(0, 0), qRgba(127, 127, 127, 255));
    PictureRecipe tinted;
    tinted.color = Qt::black;
    QCOMPARE(apply(tinted, QSize(10, 10)).size(), QSize(10, 5)); // scaled to fit the size asked for

    // Bytes that are no picture: an error, no image.
    QByteArray junk("not a picture");
    QBuffer in(&junk);
    in.open(QIODevice::ReadOnly);
    QString error;
    QVERIFY(rounded.apply(&in, QSize(20, 20), nullptr, &error).isNull());
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestPictures)
#include "tst_pictures.moc"
