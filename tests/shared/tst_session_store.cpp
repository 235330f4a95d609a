// Where the session tokens live: the order of writes and removals, tokens moved out of the
// preferences store, the OS credential store (for real, through QtKeychain) and the user-only file
// used where no credential store answers.

#include "session/session_store.h"

#include "await.h"
#include "memory_stores.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <sys/stat.h>

using namespace orvane;
using namespace orvane::test;
using namespace std::chrono_literals;

namespace {

mode_t modeOf(const QString &path)
{
    struct stat st
    { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

const QString accessKey = QStringLiteral("ACCESS_TOKEN");
const QString refreshKey = QStringLiteral("REFRESH_TOKEN");

} // namespace

class TestSessionStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesAndRemovalsInOrder();
    void tokensLeftInPreferencesMoveToTheSecretStore();
    void fileFallbackWhereNoCredentialStoreAnswers_data();
    void fileFallbackWhereNoCredentialStoreAnswers();
    void fileSecretsMoveIntoTheCredentialStoreOnceItAnswers();
    void realCredentialStore();
    void signOutReachesEveryStore();
    void aKeyringThatStoppedAnsweringIsNotWaitedOnAgain();
};

void TestSessionStore::writesAndRemovalsInOrder()
{
    MemoryPreferencesStore prefs;
    MemorySecretStore secrets;
    SessionStore store(&prefs, &secrets);
    QVERIFY(!await(store.getAccessToken()));
    await(store.saveTokens(QStringLiteral("a"), QStringLiteral("r")));
    QCOMPARE(await(store.getAccessToken()), QStringLiteral("a"));
    await(store.clear());
    QVERIFY(!await(store.getAccessToken()));
    QCOMPARE(secrets.log,
             QStringList({QStringLiteral("read ACCESS_TOKEN"), QStringLiteral("read REFRESH_TOKEN"), QStringLiteral("write ACCESS_TOKEN"),
                          QStringLiteral("write REFRESH_TOKEN"), QStringLiteral("remove ACCESS_TOKEN"),
                          QStringLiteral("remove REFRESH_TOKEN")}));
    QVERIFY(prefs.values.isEmpty()); // tokens never touch the preferences store
}

void TestSessionStore::tokensLeftInPreferencesMoveToTheSecretStore()
{
    MemoryPreferencesStore prefs;
    prefs.values = {{accessKey, QStringLiteral("old-a")},
                    {refreshKey, QStringLiteral("old-r")},
                    {QStringLiteral("external_player"), QStringLiteral("vlc")}};
    MemorySecretStore secrets;
    SessionStore store(&prefs, &secrets);
    QCOMPARE(await(store.getAccessToken()), QStringLiteral("old-a"));
    QCOMPARE(secrets.values.value(accessKey), QStringLiteral("old-a"));
    QCOMPARE(secrets.values.value(refreshKey), QStringLiteral("old-r"));
    QCOMPARE(prefs.values.keys(), QStringList{QStringLiteral("external_player")});

    // A secret store that takes nothing: the tokens stay where they were, and still work.
    MemoryPreferencesStore prefs2;
    prefs2.values = {{accessKey, QStringLiteral("a2")}};
    MemorySecretStore broken(MemorySecretStore::Mode::unavailable);
    SessionStore store2(&prefs2, &broken);
    QCOMPARE(await(store2.getAccessToken()), QStringLiteral("a2"));
    QCOMPARE(prefs2.values.value(accessKey), QStringLiteral("a2"));
}

void TestSessionStore::fileFallbackWhereNoCredentialStoreAnswers_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("store missing") << int(MemorySecretStore::Mode::unavailable);
    QTest::newRow("store hangs") << int(MemorySecretStore::Mode::hanging);
}

void TestSessionStore::fileFallbackWhereNoCredentialStoreAnswers()
{
    QFETCH(int, mode);
    QTemporaryDir tmp;
    const QString path = tmp.path() + QStringLiteral("/data/secrets.json");
    ResilientSecretStore secrets(std::make_unique<MemorySecretStore>(MemorySecretStore::Mode(mode)),
                                 std::make_unique<FileSecretStore>(path), path, 200ms);
    MemoryPreferencesStore prefs;
    SessionStore store(&prefs, &secrets);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("credential store.*user can read")));
    QVERIFY(!await(store.getAccessToken()));
    QVERIFY(secrets.usingFallback());
    await(store.saveTokens(QStringLiteral("tok"), QStringLiteral("ref"))); // no second warning
    QCOMPARE(modeOf(path), mode_t(0600));
    QCOMPARE(modeOf(QFileInfo(path).absolutePath()), mode_t(0700));

    // The next run finds the tokens in the file.
    ResilientSecretStore again(std::make_unique<MemorySecretStore>(MemorySecretStore::Mode::unavailable),
                               std::make_unique<FileSecretStore>(path), path, 200ms);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("credential store")));
    SessionStore store2(&prefs, &again);
    QCOMPARE(await(store2.getAccessToken()), QStringLiteral("tok"));
    await(store2.clear());
    // No token is left in the file (a credential store that never answered leaves a note there that
    // its copy, if any, is still to be removed).
    FileSecretStore file(path);
    QCOMPARE(await(file.read(accessKey)).outcome, SecretRead::Outcome::notFound);
    QCOMPARE(await(file.read(refreshKey)).outcome, SecretRead::Outcome::notFound);
}

void TestSessionStore::fileSecretsMoveIntoTheCredentialStoreOnceItAnswers()
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + QStringLiteral("/secrets.json");
    FileSecretStore file(path);
    QVERIFY(await(file.write(accessKey, QStringLiteral("from-file"))));
    QVERIFY(await(file.write(refreshKey, QStringLiteral("r"))));

    auto memory = std::make_unique<MemorySecretStore>();
    MemorySecretStore *primary = memory.get();
    ResilientSecretStore secrets(std::move(memory), std::make_unique<FileSecretStore>(path), path);
    const SecretRead r = await(secrets.read(accessKey));
    QCOMPARE(r.value, QStringLiteral("from-file"));
    QCOMPARE(primary->values.value(accessKey), QStringLiteral("from-file"));
    QVERIFY(!secrets.usingFallback());
    QCOMPARE(await(file.read(accessKey)).outcome, SecretRead::Outcome::notFound);

    // A write to the credential store leaves no stale copy in the file, and removal clears both.
    QVERIFY(await(secrets.write(refreshKey, QStringLiteral("new-r"))));
    QVERIFY(!QFile::exists(path));
    QVERIFY(await(secrets.remove(accessKey)));
    QTRY_VERIFY(!primary->values.contains(accessKey)); // the credential store's removal runs on its own
}

void TestSessionStore::realCredentialStore()
{
    // Runs against the Secret Service on the test run's private D-Bus session (gnome-keyring).
    const bool required = qEnvironmentVariableIsSet("ORVANE_REQUIRE_KEYCHAIN");
    auto keychain =
        std::make_unique<KeychainSecretStore>(QStringLiteral("OrvaneTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString key = QStringLiteral("ACCESS_TOKEN");
    if (!await(keychain->write(key, QStringLiteral("probe")))) {
        if (required)
            QFAIL("no Secret Service answered, but this run requires one");
        QSKIP("no Secret Service on this D-Bus session");
    }
    QCOMPARE(await(keychain->read(key)).value, QStringLiteral("probe"));
    QVERIFY(await(keychain->remove(key)));
    QCOMPARE(await(keychain->read(key)).outcome, SecretRead::Outcome::notFound);
    QVERIFY(await(keychain->remove(key))); // removing what is not there succeeds

    // The session store over it keeps nothing in the file.
    QTemporaryDir tmp;
    const QString path = tmp.path() + QStringLiteral("/secrets.json");
    ResilientSecretStore secrets(std::move(keychain), std::make_unique<FileSecretStore>(path), path);
    MemoryPreferencesStore prefs;
    SessionStore store(&prefs, &secrets);
    await(store.saveTokens(QStringLiteral("live-a"), QStringLiteral("live-r")));
    QVERIFY(!secrets.usingFallback());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(await(secrets.read(refreshKey)).value, QStringLiteral("live-r"));
    await(store.clear());
    QCOMPARE(await(secrets.read(accessKey)).outcome, SecretRead::Outcome::notFound);
}

void TestSessionStore::signOutReachesEveryStore()
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + QStringLiteral("/secrets.json");
    MemorySecretStore keyring(MemorySecretStore::Mode::hanging);
    keyring.hangMs = 600;
    MemoryPreferencesStore prefs;
    {
        // One slow answer: the run keeps the tokens in the file, and the keyring's write lands late.
        ResilientSecretStore secrets(std::make_unique<ForwardingSecretStore>(&keyring), std::make_unique<FileSecretStore>(path), path,
                                     100ms);
        SessionStore store(&prefs, &secrets);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("credential store.*user can read")));
        QVERIFY(!await(store.getAccessToken()));
        await(store.saveTokens(QStringLiteral("tok"), QStringLiteral("ref")));
        await(store.clear());
        QVERIFY(!await(store.getAccessToken()));
        // Once the keyring has answered everything, it holds nothing either.
        QTest::qWait(2500);
        QVERIFY2(keyring.values.isEmpty(), qPrintable(keyring.values.keys().join(QLatin1Char(','))));
    }
    // The next start, the keyring answering at once: still signed out.
    keyring.mode = MemorySecretStore::Mode::working;
    {
        ResilientSecretStore secrets(std::make_unique<ForwardingSecretStore>(&keyring), std::make_unique<FileSecretStore>(path), path,
                                     100ms);
        SessionStore store(&prefs, &secrets);
        QVERIFY(!await(store.getAccessToken()));
    }

    // A keyring that never confirms the sign-out in its run: the removal is remembered in the file and
    // made when the next run's keyring answers, before anything is read from it.
    keyring.values.insert(QStringLiteral("ACCESS_TOKEN"), QStringLiteral("old"));
    keyring.mode = MemorySecretStore::Mode::hanging;
    keyring.hangMs = 60000;
    {
        ResilientSecretStore secrets(std::make_unique<ForwardingSecretStore>(&keyring), std::make_unique<FileSecretStore>(path), path,
                                     100ms);
        SessionStore store(&prefs, &secrets);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("credential store.*user can read")));
        await(store.saveTokens(QStringLiteral("tok2"), QStringLiteral("ref2")));
        await(store.clear());
    }
    keyring.mode = MemorySecretStore::Mode::working;
    const QHash<QString, QString> unanswered = keyring.values;
    keyring.answerNow(); // the first run's calls end (their answers come too late to count)
    QTRY_COMPARE(keyring.pending(), 0);
    keyring.values = unanswered;
    {
        ResilientSecretStore secrets(std::make_unique<ForwardingSecretStore>(&keyring), std::make_unique<FileSecretStore>(path), path,
                                     100ms);
        SessionStore store(&prefs, &secrets);
        QVERIFY(!await(store.getAccessToken()));
        QVERIFY(!keyring.values.contains(QStringLiteral("ACCESS_TOKEN")));
        // Signing in again works as before, and the marker is gone.
        await(store.saveTokens(QStringLiteral("new"), QStringLiteral("r")));
        QCOMPARE(keyring.values.value(QStringLiteral("ACCESS_TOKEN")), QStringLiteral("new"));
        QVERIFY(!QFile::exists(path));
    }

    // Tokens an older build left in the preferences go with a sign-out too.
    prefs.setString(QStringLiteral("ACCESS_TOKEN"), QStringLiteral("legacy"));
    MemorySecretStore refusing(MemorySecretStore::Mode::unavailable);
    SessionStore legacy(&prefs, &refusing);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Could not move")));
    QCOMPARE(await(legacy.getAccessToken()), QStringLiteral("legacy"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be removed")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be removed")));
    await(legacy.clear());
    QVERIFY(!prefs.getString(QStringLiteral("ACCESS_TOKEN")));
}

void TestSessionStore::aKeyringThatStoppedAnsweringIsNotWaitedOnAgain()
{
    QTemporaryDir tmp;
    const QString path = tmp.path() + QStringLiteral("/secrets.json");
    MemorySecretStore keyring;
    MemoryPreferencesStore prefs;
    {
        ResilientSecretStore secrets(std::make_unique<ForwardingSecretStore>(&keyring), std::make_unique<FileSecretStore>(path), path,
                                     200ms);
        SessionStore store(&prefs, &secrets);
        await(store.saveTokens(QStringLiteral("tok"), QStringLiteral("ref")));
        QCOMPARE(keyring.values.size(), 2);

        // The keyring stops answering (locked, its unlock prompt out of sight).
        keyring.mode = MemorySecretStore::Mode::hanging;
        keyring.hangMs = 600000;
        keyring.log.clear();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("credential store.*user can read")));
        // Sign-out asks for both removals at once: one time-out, not one per token.
        auto signOut = store.clear();
        const QStringList bothRemovals{QStringLiteral("remove ACCESS_TOKEN"), QStringLiteral("remove REFRESH_TOKEN")};
        QCOMPARE(keyring.log, bothRemovals);
        // Nor does it wait for that time-out: the sign-out ends as soon as no copy can be read.
        await(std::move(signOut));
        QVERIFY(!await(store.getAccessToken()));
        QVERIFY(!secrets.usingFallback());
        QTRY_VERIFY(secrets.usingFallback()); // the removals' own time-out, in the background

        // The rest of the run does not ask it again: the session's end seen by another screen, a
        // sign-in, reads.
        await(store.clear());
        await(store.saveTokens(QStringLiteral("tok2"), QStringLiteral("ref2")));
        QCOMPARE(await(store.getAccessToken()), QStringLiteral("tok2"));
        QCOMPARE(await(secrets.read(refreshKey)).value, QStringLiteral("ref2"));
        QCOMPARE(keyring.log, bothRemovals);
        QCOMPARE(keyring.pending(), 2);
    }
    // At the next start the keyring answers again and still holds the signed-out tokens: the
    // removals it never confirmed are made before anything is read from it, and the token of the
    // later sign-in (kept in the file) is the one in use.
    keyring.mode = MemorySecretStore::Mode::working;
    const QHash<QString, QString> unanswered = keyring.values;
    keyring.answerNow(); // the first run's calls end (their answers come too late to count)
    QTRY_COMPARE(keyring.pending(), 0);
    keyring.values = unanswered;
    keyring.log.clear();
    ResilientSecretStore secrets(std::make_unique<ForwardingSecretStore>(&keyring), std::make_unique<FileSecretStore>(path), path, 200ms);
    SessionStore store(&prefs, &secrets);
    QCOMPARE(await(store.getAccessToken()), QStringLiteral("tok2"));
    QCOMPARE(keyring.log.first(), QStringLiteral("remove ACCESS_TOKEN"));
    // The start finishes the refresh token's removal too, though nothing reads that token.
    QVERIFY(!keyring.values.contains(refreshKey));
    QCOMPARE(await(secrets.read(refreshKey)).value, QStringLiteral("ref2"));
    // The signed-out tokens are gone from it (the later sign-in's, kept in the file, may have moved in).
    QVERIFY(!keyring.values.contains(accessKey) || keyring.values.value(accessKey) == QStringLiteral("tok2"));
    QVERIFY(!keyring.values.contains(refreshKey) || keyring.values.value(refreshKey) == QStringLiteral("ref2"));
}

QTEST_GUILESS_MAIN(TestSessionStore)
#include "tst_session_store.moc"
