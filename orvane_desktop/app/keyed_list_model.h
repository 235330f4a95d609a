#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace orvane {

// A list for QML whose rows keep their identity: each row is named by one of its values (its key), so
// an update moves, changes, inserts or removes only what changed and views keep the delegates of the
// rest (their focus, hover and animations). Rows are maps from role names to values.
class KeyedListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    // `roles`: the names QML reads; `key`: the role that names a row.
    KeyedListModel(QList<QByteArray> roles, QByteArray key, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(rows_.size()); }
    const QList<QVariantMap> &rows() const { return rows_; }
    // Replaces the rows as described above. Rows with the same key are told apart by their order.
    void setRows(const QList<QVariantMap> &rows);

Q_SIGNALS:
    void countChanged();

private:
    QStringList keysOf(const QList<QVariantMap> &rows) const;

    QList<QByteArray> roles_;
    QByteArray key_;
    QList<QVariantMap> rows_;
    QStringList keys_;
};

} // namespace orvane
