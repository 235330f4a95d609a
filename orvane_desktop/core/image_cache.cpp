/*
 * Supplies QML with network managers that answer GET requests from disk where possible. The
 * factory holds the folder and size limit; each manager it makes gets its own cache object over
 * that same folder.
 */
#include "core/image_cache.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkRequest>
#include <QStandardPaths>

namespace orvane {

namespace {

class CachingNetworkAccessManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &original, QIODevice *data) override
    {
        QNetworkRequest request(original);
        // PreferCache takes even a stale entry and goes to the network only when there is none.
        if (op == GetOperation)
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        request.setTransferTimeout(30000);
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

} // namespace

CachingNetworkAccessManagerFactory::CachingNetworkAccessManagerFactory(QString cacheDir, qint64 maxBytes)
    : cacheDir_(std::move(cacheDir)), maxBytes_(maxBytes)
{ }

QString CachingNetworkAccessManagerFactory::defaultCacheDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images");
}

// The QML engine may call this from several threads, so it only reads the members.
QNetworkAccessManager *CachingNetworkAccessManagerFactory::create(QObject *parent)
{
    auto *nam = new CachingNetworkAccessManager(parent);
    auto *cache = new QNetworkDiskCache(nam);
    cache->setCacheDirectory(cacheDir_);
    cache->setMaximumCacheSize(maxBytes_);
    nam->setCache(cache);
    return nam;
}

} // namespace orvane
