// How the app draws: the choice between OpenGL and software from the command line, the environment
// and the machine; and the real executable on this machine, which with no option draws as the machine
// calls for (software without a DRI render node, loading no graphics driver at all) and honours the
// override either way.

#include "drawing.h"
#include "platform/render_path.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using orvane::platform::RenderMachine;
using orvane::platform::RenderPath;

// Tests the choice of drawing path at two levels. decides() hands decideRenderPath a described
// machine, so its rows need no particular hardware, and compares both the path and the reason
// given. executableDraws() starts the built program with a controlled environment, follows its
// standard error until the first frame, and lists the driver libraries mapped into the living
// process. It then stops the program and checks that the logged path and the loaded libraries
// agree.
class TestRenderPath : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decides_data();
    void decides();
    void executableDraws_data();
    void executableDraws();
};

void TestRenderPath::decides_data()
{
    QTest::addColumn<QByteArray>("option");
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<bool>("renderNode");
    QTest::addColumn<QByteArray>("alwaysSoftware");
    QTest::addColumn<QByteArray>("gallium");
    QTest::addColumn<bool>("software");
    QTest::addColumn<QString>("reason");

    const QByteArray none; // null: no --renderer given
    QTest::newRow("no render node") << none << QByteArray() << false << QByteArray() << QByteArray() << true << "no DRI render node";
    QTest::newRow("render node") << none << QByteArray() << true << QByteArray() << QByteArray() << false << "render node is present";
    // Mesa's own variables count even with a render node present, since Mesa would then rasterize
    // on the processor anyway; a value of 0 in the next row does not.
    QTest::newRow("Mesa told to rasterize") << none << QByteArray() << true << QByteArray("1") << QByteArray() << true
                                            << "LIBGL_ALWAYS_SOFTWARE";
    QTest::newRow("Mesa told not to") << none << QByteArray() << true << QByteArray("0") << QByteArray() << false << "render node";
    QTest::newRow("llvmpipe asked for") << none << QByteArray() << true << QByteArray() << QByteArray("llvmpipe") << true
                                        << "GALLIUM_DRIVER";
    QTest::newRow("a hardware gallium driver") << none << QByteArray() << true << QByteArray() << QByteArray("iris") << false
                                               << "render node";
    QTest::newRow("option opengl without a node")
        << QByteArray("opengl") << QByteArray() << false << QByteArray() << QByteArray() << false << "--renderer";
    // The capital letter is deliberate: the option is matched without regard to case.
    QTest::newRow("option software with a node")
        << QByteArray("Software") << QByteArray() << true << QByteArray() << QByteArray() << true << "--renderer";
    QTest::newRow("option beats variable") << QByteArray("software") << QByteArray("opengl") << true << QByteArray() << QByteArray() << true
                                           << "--renderer";
    QTest::newRow("variable") << none << QByteArray("opengl") << false << QByteArray() << QByteArray() << false << "ORVANE_RENDERER";
    // An unknown option does not end the decision: the variable is asked next and gives software
    // despite the render node, while the reason still reports the rejected option.
    QTest::newRow("unknown option: variable") << QByteArray("vulkan") << QByteArray("software") << true << QByteArray() << QByteArray()
                                              << true << "--renderer=vulkan is not software or opengl";
    // Empty is not null: the option was given without a value, so it is reported as unrecognised
    // and the machine decides, here software for want of a node.
    QTest::newRow("empty option: automatic") << QByteArray("") << QByteArray() << false << QByteArray() << QByteArray() << true
                                             << "--renderer= is not";
    // With the variable rejected as well, the machine decides: a node is present, so OpenGL.
    QTest::newRow("unknown variable: automatic")
        << none << QByteArray("gpu") << true << QByteArray() << QByteArray() << false << "ORVANE_RENDERER=gpu is not";
}

void TestRenderPath::decides()
{
    QFETCH(QByteArray, option);
    QFETCH(QByteArray, variable);
    QFETCH(bool, renderNode);
    QFETCH(QByteArray, alwaysSoftware);
    QFETCH(QByteArray, gallium);
    QFETCH(bool, software);
    QFETCH(QString, reason);
    const auto choice = orvane::platform::decideRenderPath(option, variable, RenderMachine{renderNode, alwaysSoftware, gallium});
    QCOMPARE(choice.path == RenderPath::software, software);
    // Only a fragment is compared, so the wording around it may change; the whole reason is
    // printed on failure.
    QVERIFY2(choice.reason.contains(reason), qPrintable(choice.reason));
}

void TestRenderPath::executableDraws_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("expected"); // "auto": as this machine calls for

    QTest::newRow("automatic") << QStringList() << QString() << "auto";
    QTest::newRow("--renderer=opengl") << QStringList{QStringLiteral("--renderer=opengl")} << QString() << "opengl";
    QTest::newRow("--renderer=software") << QStringList{QStringLiteral("--renderer=software")} << QString() << "software";
    QTest::newRow("ORVANE_RENDERER=software") << QStringList() << QStringLiteral("software") << "software";
}

void TestRenderPath::executableDraws()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, variable);
    QFETCH(QString, expected);
    // The expected path is worked out here independently of the program. QDir::System is needed
    // because device nodes are not regular files and would otherwise be left out of the listing.
    if (expected == QLatin1StringView("auto"))
        expected = QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty()
            ? QStringLiteral("software")
            : QStringLiteral("opengl");

    // Declared before the process, so the folder is removed only after the process object is gone.
    QTemporaryDir home;
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("ORVANE_STARTUP_TRACE"), QStringLiteral("1"));
    // The suite itself may run with these set, and the program would inherit them; they are
    // cleared so that only the row's own arguments and variable steer the choice.
    env.remove(QStringLiteral("ORVANE_RENDERER"));
    env.remove(QStringLiteral("QT_XCB_GL_INTEGRATION"));
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    // An empty value in the row means the variable stays unset, not set to an empty string.
    if (!variable.isEmpty())
        env.insert(QStringLiteral("ORVANE_RENDERER"), variable);
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::SeparateChannels);
    QByteArray log;
    // Output arrives in arbitrary pieces, so it is gathered into one log; a marker split over two
    // reads is still found.
    connect(&app, &QProcess::readyReadStandardError, &app, [&] { log += app.readAllStandardError(); });
    app.start(QStringLiteral(ORVANE_HOST_EXE), arguments);
    QVERIFY(app.waitForStarted(10000));
    // The first frame of the window drawn: whatever drawing loads is loaded by then.
    QTRY_VERIFY2_WITH_TIMEOUT(log.contains("orvane-startup first-frame"), log.constData(), 30000);
    // This must come before terminate(): the process's map of libraries under /proc disappears
    // with it.
    const QStringList drivers = orvane::test::graphicsDriverLibraries(app.processId());
    app.terminate();
    // The program gets 10 s to end by itself before it is killed. The remaining checks come after
    // this, so a failing one does not leave it running.
    if (!app.waitForFinished(10000)) {
        app.kill();
        app.waitForFinished(5000);
    }

    QVERIFY2(log.contains("drawing with " + expected.toLatin1()), log.constData());
    // Both directions are checked: software must map no driver, OpenGL at least one, which also
    // shows that the listing does recognise this machine's drivers. If the maps cannot be read,
    // the list holds a placeholder entry, so the software case fails instead of passing unnoticed.
    if (expected == QLatin1StringView("software"))
        QVERIFY2(drivers.isEmpty(), qPrintable(drivers.join(QLatin1Char(' '))));
    else
        QVERIFY2(!drivers.isEmpty(), "the OpenGL path loaded no graphics driver");
}

// The render path for this test process is already chosen by then, in the initializer of a
// variable in drawing.h that runs before main() creates the application object.
QTEST_MAIN(TestRenderPath)
#include "tst_render_path.moc"
