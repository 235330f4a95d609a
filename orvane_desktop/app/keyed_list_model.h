#pragma once

#include <QAbstractListModel>
#include <functional>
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
    const QList<QVariantMap> &rows() const;
    // Replaces the rows as described above. Rows with the same key are told apart by their order.
    void setRows(const QList<QVariantMap> &rows);
    // The same for rows made only when a view first reads them: `keys` are the rows' key values and
    // `make(i)` makes row i. A whole new list (no key stays) costs nothing per row up front — a view
    // shows a few dozen rows of thousands; otherwise every row is made and compared as by setRows.
    void setLazyRows(const QStringList &keys, std::function<QVariantMap(qsizetype)> make);

Q_SIGNALS:
    void countChanged();

private:
    QStringList keysOf(const QList<QVariantMap> &rows) const;
    static QStringList uniqueKeys(const QStringList &keys);
    void resetTo(QList<QVariantMap> rows, QStringList keys, std::function<QVariantMap(qsizetype)> make);
    const QVariantMap &rowAt(qsizetype i) const;

    QList<QByteArray> roles_;
    QByteArray key_;
    mutable QList<QVariantMap> rows_;
    QStringList keys_;
    // While rows are made on demand: the maker, and which rows it has made.
    std::function<QVariantMap(qsizetype)> make_;
    mutable QList<bool> made_;
};

} // namespace orvane
