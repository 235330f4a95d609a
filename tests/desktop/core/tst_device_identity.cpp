// This device's identity as the account service sees it: its id and model name with their fallbacks,
// the fallback id kept once made, and the Linux id derived per app from the machine id.

#include "core/device_identity.h"
#include "platform/qt_platform.h"

#include "await.h"
#include "fakes.h"

#include <QTest>

using namespace orvane;
using namespace orvane::test;

// Runs DeviceIdentity::load once for each data row, with an in-memory store, a fake device and a
// fake random source, and compares the id and model that come out. The other two tests call the id
// makers directly: one asks twice for the fallback id over the same store, the other derives the
// Linux id from fixed bytes. Each test builds its own fakes, so nothing stored by one can reach
// another.
class TestDeviceIdentity : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void deviceIdentity_data();
    void deviceIdentity();
    void fallbackIdIsPersisted();
    void linuxIdIsAppSpecific();
};

void TestDeviceIdentity::deviceIdentity_data()
{
    QTest::addColumn<bool>("queryFails");
    QTest::addColumn<QString>("guid");
    QTest::addColumn<QString>("modelName");
    QTest::addColumn<QString>("computerName");
    QTest::addColumn<QString>("expectedModel");
    QTest::addColumn<bool>("usesFallbackId");

    QTest::newRow("everything there") << false << " GUID-1 "
                                      << " MacBookPro18,3 "
                                      << "kyaw-mac"
                                      << "MacBookPro18,3" << false;
    QTest::newRow("empty model: computer name") << false << "G"
                                                << ""
                                                << " kyaw-mac "
                                                << "kyaw-mac" << false;
    QTest::newRow("blank computer name") << false << "G"
                                         << ""
                                         << "   "
                                         << "Desktop device" << false;
    // Three spaces are trimmed to nothing and count as no guid. The model "M" still wins over the
    // computer name "c": id and model fall back separately.
    QTest::newRow("blank guid: fallback id") << false << "   "
                                             << "M"
                                             << "c"
                                             << "M" << true;
    QTest::newRow("query fails") << true << ""
                                 << ""
                                 << ""
                                 << "Linux device" << true;
}

void TestDeviceIdentity::deviceIdentity()
{
    QFETCH(bool, queryFails);
    QFETCH(QString, guid);
    QFETCH(QString, modelName);
    QFETCH(QString, computerName);
    QFETCH(QString, expectedModel);
    QFETCH(bool, usesFallbackId);
    MemoryPreferencesStore prefs;
    FakeDevice device;
    FakeRandom random;
    // The fields are filled by position, computer name first, unlike the order of the columns. All
    // three are strings, so a swap would still compile.
    device.details = queryFails ? std::nullopt : std::optional(platform::DeviceDetails{computerName, modelName, guid});
    const DeviceIdentity id = await(DeviceIdentity::load(&prefs, &device, &random));
    QCOMPARE(id.model, expectedModel);
    QCOMPARE(id.platform, QStringLiteral("mac"));
    if (usesFallbackId) {
        QCOMPARE(id.id, prefs.values.value(DeviceIdentity::fallbackIdKey));
        // The length check also rules out an empty id, which would equal a missing stored value in
        // the comparison above.
        QCOMPARE(id.id.size(), 32);
    } else {
        QCOMPARE(id.id, guid.trimmed());
        // A usable guid must leave the store untouched: no fallback id is made in advance.
        QVERIFY(prefs.values.isEmpty());
    }
}

void TestDeviceIdentity::fallbackIdIsPersisted()
{
    MemoryPreferencesStore prefs;
    FakeRandom random;
    const QString first = await(DeviceIdentity::persistedFallbackId(&prefs, &random));
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(first).hasMatch());
    QVERIFY(first.startsWith(QStringLiteral("01"))); // byte 1 is written with its leading zero
    const QString again = await(DeviceIdentity::persistedFallbackId(&prefs, &random));
    QCOMPARE(again, first);
    // The second call was answered from the store, without drawing new random bytes.
    QCOMPARE(random.calls, 1);
}

void TestDeviceIdentity::linuxIdIsAppSpecific()
{
    const QByteArray machineId = "4c4c4544003357108052b4c04f384833";
    const QString id = platform::QtDeviceInfo::appSpecificId(machineId);
    QCOMPARE(id.size(), 32);
    QVERIFY(!id.contains(QString::fromLatin1(machineId)));
    // A machine id read from a file usually ends in a newline, which must not change the id.
    QCOMPARE(platform::QtDeviceInfo::appSpecificId(machineId + "\n"), id); // stable
    QVERIFY(platform::QtDeviceInfo::appSpecificId("other") != id);
}

QTEST_GUILESS_MAIN(TestDeviceIdentity)
#include "tst_device_identity.moc"
