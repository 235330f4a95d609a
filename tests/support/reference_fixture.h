#pragma once

// The reference service in-process on free ports of 127.0.0.1, for tests that talk to real servers.
// Tests that include this link orvane_reference.

#include "reference_server.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace orvane::test {

inline std::unique_ptr<reference::ReferenceServer> startReferenceServer(const QString &dataDir, const QByteArray &adminToken,
                                                                        const QString &mediaDir = {}, std::function<QDateTime()> clock = {},
                                                                        QJsonObject configOverrides = {})
{
    reference::ServerOptions o;
    o.accountPort = 0;
    o.contentPort = 0;
    o.dataDir = dataDir;
    o.mediaDir = mediaDir;
    o.adminToken = adminToken;
    o.configOverrides = std::move(configOverrides);
    o.passwordIterations = 1000; // sign-ins in tests need not cost what real ones do
    if (clock)
        o.clock = std::move(clock);
    auto server = std::make_unique<reference::ReferenceServer>(o);
    QString error;
    if (!server->start(&error))
        qFatal("reference server did not start: %s", qPrintable(error));
    return server;
}

// Adds a fault rule to a running reference server (its account or content base address), as its
// README describes: {"path": …, "status": …, "body": …, "delay_ms": …, "times": …}.
inline void addReferenceFault(const QString &baseUrl, const QByteArray &adminToken, const QByteArray &json)
{
    QNetworkAccessManager nam;
    QNetworkRequest req(QUrl(baseUrl + QStringLiteral("/__admin/faults")));
    req.setRawHeader("x-admin-token", adminToken);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = nam.post(req, json);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
}

} // namespace orvane::test
