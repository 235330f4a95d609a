#pragma once

// Test stand-ins for the platform facilities that cannot be real in a test (the screens, this device,
// the browser, other programs), and a helper that assembles a platform around a real window.

#include "memory_stores.h"
#include "platform/qt_platform.h"

namespace orvane::test {

class FakeScreens final : public platform::ScreenInfo
{
public:
    bool fail = false;
    QList<platform::DisplayInfo> displays{{QSizeF(1440, 900), QSizeF(1440, 900), QPointF(0, 0)}};
    QPointF cursor{10, 10};

    std::optional<platform::DisplayInfo> primaryDisplay() override
    {
        if (fail || displays.isEmpty())
            return std::nullopt;
        return displays.first();
    }
    QList<platform::DisplayInfo> allDisplays() override { return fail ? QList<platform::DisplayInfo>{} : displays; }
    QPointF cursorPosition() override { return cursor; }
};

class FakeDevice final : public platform::DeviceInfo
{
public:
    std::optional<platform::DeviceDetails> details = platform::DeviceDetails{QStringLiteral("test-host"), QStringLiteral("Test Model"),
                                                                             QStringLiteral("0123456789abcdef0123456789abcdef")};
    std::optional<platform::DeviceDetails> query() override { return details; }
    QString unknownModel() const override { return QStringLiteral("Linux device"); }
};

class FakeRandom final : public platform::SecureRandom
{
public:
    int calls = 0;
    QByteArray bytes(int count) override
    {
        ++calls;
        QByteArray out(count, Qt::Uninitialized);
        for (int i = 0; i < count; ++i)
            out[i] = char(i * 17 + calls);
        return out;
    }
};

class FakeUrls final : public platform::UrlLauncher
{
public:
    QList<QUrl> opened;
    bool open(const QUrl &url) override
    {
        opened << url;
        return true;
    }
};

// Files, folders and programs as a test says they are; programs run or started are recorded, not run.
class FakeProcesses final : public platform::ProcessRunner
{
public:
    QSet<QString> files, folders, programsOnPath;
    QList<QStringList> ran; // program + arguments of each run
    QList<QStringList> started; // program + arguments of each detached start
    platform::ProcessResult openResult{true, 0, {}};
    bool startWorks = true;

    bool fileExists(const QString &path) override { return files.contains(path); }
    bool directoryExists(const QString &path) override { return folders.contains(path); }
    QCoro::Task<platform::ProcessResult> run(QString program, QStringList arguments) override
    {
        ran << (QStringList{program} + arguments);
        if (program == QLatin1StringView("which"))
            co_return platform::ProcessResult{true, programsOnPath.contains(arguments.value(0)) ? 0 : 1, {}};
        if (program == QLatin1StringView("open"))
            co_return openResult;
        co_return platform::ProcessResult{};
    }
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        started << (QStringList{program} + arguments);
        return startWorks;
    }
    int restarts = 0;
    bool restartApplication() override
    {
        ++restarts;
        return startWorks;
    }
};

class FakeVersion final : public platform::AppVersion
{
public:
    QString version() const override { return QStringLiteral("1.0.0"); }
    QString buildNumber() const override { return QStringLiteral("1"); }
};

// A platform around a real window: the real window manager, video backend and updater; fakes for the
// rest. The returned pointers stay owned by the platform.
struct TestPlatform
{
    platform::Platform platform;
    MemoryPreferencesStore *prefs;
    MemorySecretStore *secrets;
    FakeScreens *screens;
    FakeDevice *device;
    FakeRandom *random;
    FakeUrls *urls;

    explicit TestPlatform(QWindow *window)
    {
        auto p = std::make_unique<MemoryPreferencesStore>();
        prefs = p.get();
        platform.preferences = std::move(p);
        auto s = std::make_unique<MemorySecretStore>();
        secrets = s.get();
        platform.secrets = std::move(s);
        if (window)
            platform.windowManager = std::make_unique<platform::QtWindowManager>(window);
        auto sc = std::make_unique<FakeScreens>();
        screens = sc.get();
        platform.screens = std::move(sc);
        auto d = std::make_unique<FakeDevice>();
        device = d.get();
        platform.device = std::move(d);
        auto r = std::make_unique<FakeRandom>();
        random = r.get();
        platform.random = std::move(r);
        auto u = std::make_unique<FakeUrls>();
        urls = u.get();
        platform.urls = std::move(u);
        platform.version = std::make_unique<FakeVersion>();
        platform.updater = std::make_unique<platform::QtAutoUpdater>(QStringLiteral("1.0.0"));
        platform.video = std::make_unique<platform::MpvVideoBackend>();
    }
};

} // namespace orvane::test
