#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

namespace orvane {

// The network access behind QML images: a disk cache in the app's cache folder that is preferred over
// the network, so each image address is fetched once and kept across runs.
class CachingNetworkAccessManagerFactory : public QQmlNetworkAccessManagerFactory
{
public:
    explicit CachingNetworkAccessManagerFactory(QString cacheDir, qint64 maxBytes = 200 * 1024 * 1024);
    QNetworkAccessManager *create(QObject *parent) override;

    static QString defaultCacheDir();

private:
    QString cacheDir_;
    qint64 maxBytes_;
};

} // namespace orvane
