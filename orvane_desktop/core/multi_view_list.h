#pragma once

#include "models/link_model.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvane {

// One stream the player may try: the link and the name the viewer saw it under ("Server 2").
struct PlayerSource
{
    LinkModel link;
    QString name;
};

// A stream the viewer put in the multi-view: the link chosen among its match's or channel's
// (`sources[chosen]`), with the others to fail over to, and the title it is known by.
struct MultiViewStream
{
    QString title;
    QList<PlayerSource> sources;
    int chosen = 0;
    // What the desktop's media panel shows under the title (a match's league).
    QString artist;

    QString address() const { return chosen >= 0 && chosen < sources.size() ? sources[chosen].link.url.value_or(QString()) : QString(); }
};

// The streams the viewer gathered for the multi-view, at most four, in the order added. The screens
// that offer "Add to multi-view" add here; the app bar shows the count; the grid plays them.
class MultiViewList : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app")
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool full READ full NOTIFY changed)
public:
    static constexpr int maximum = 4;
    using QObject::QObject;

    int count() const { return int(streams_.size()); }
    bool full() const { return streams_.size() >= maximum; }
    const QList<MultiViewStream> &streams() const { return streams_; }
    // Whether a stream with this chosen address is in the list already; where it is (-1: not there).
    bool contains(const QString &address) const { return indexOf(address) >= 0; }
    int indexOf(const QString &address) const;
    // Adds the stream; false (and nothing changes) when the list is full, the stream has no address,
    // or the same address is in it already.
    bool add(MultiViewStream stream);
    void remove(int index);
    void clear();

Q_SIGNALS:
    void changed();

private:
    QList<MultiViewStream> streams_;
};

} // namespace orvane
