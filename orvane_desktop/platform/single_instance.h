#pragma once

#include <QObject>
#include <QString>

namespace orvane::platform {

// One app per user session. The first launch owns the app id as a name on the session bus and answers
// org.freedesktop.Application there; a later launch asks it to come forward and then ends. Without a
// session bus every launch runs on its own (no guard and no error).
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { first, forwarded, noBus };

    explicit SingleInstance(QString appId, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Claims the name. On `forwarded` the running instance was asked to come forward: this launch
    // should exit.
    Outcome claim();
    bool owns() const { return owns_; }
    // Restarting: gives the name up, then starts `program` (which claims it as the first launch). When
    // the program does not start, the name is claimed back. `pid` receives the new process's id.
    bool handOverTo(const QString &program, const QStringList &arguments, qint64 *pid = nullptr);
    // The object path the name serves, from the app id ("com.example.App" → "/com/example/App").
    static QString objectPath(const QString &appId);

Q_SIGNALS:
    // Another launch asked this instance to come forward.
    void activated();

private:
    void release();

    QString appId_;
    bool owns_ = false;
};

// Starts `program` on its own (a new session, not a child of this process) with none of this
// process's open files but the standard streams: a restarted app must not hold the old one's
// sockets and pipes (which would keep the old one's helper processes waiting). False when it did not
// start (the program cannot be run); `pid` receives the new process's id.
bool startDetachedAlone(const QString &program, const QStringList &arguments, qint64 *pid = nullptr);

} // namespace orvane::platform
