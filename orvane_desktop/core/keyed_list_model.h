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
// rest (their focus, hover and animations). A list sharing no key with the last one is given to the
// rows already there (see `replaced`). Rows are maps from role names to values.
class KeyedListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The rows as a list of maps, for lists QML is given as arrays (see row_lists.h).
    Q_PROPERTY(QVariantList rows READ rowList WRITE setRowList NOTIFY countChanged)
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
    // The same for rows made only when first read: `keys` are the rows' key values and `make(i)`
    // makes row i. A view shows a few dozen rows of thousands, so an update costs one key comparison
    // per row, and rows are made only for what was read before (to report changes) and what is read
    // after.
    void setLazyRows(const QStringList &keys, std::function<QVariantMap(qsizetype)> make);
    QVariantList rowList() const;
    // Entries that are not maps count as empty rows.
    void setRowList(const QVariantList &rows);

Q_SIGNALS:
    void countChanged();
    // The rows were replaced by a list that shares no key with them; the rows on screen were given
    // the new content in place. A view goes back to its first row.
    void replaced();

private:
    static QStringList uniqueKeys(const QStringList &keys);
    const QVariantMap &rowAt(qsizetype i) const;

    static constexpr qsizetype made = -1;

    QList<QByteArray> roles_;
    QStringList roleKeys_;
    QByteArray key_;
    mutable QList<QVariantMap> rows_;
    QStringList keys_;
    // Per row: `made`, or the index `make_` makes it from.
    mutable QList<qsizetype> source_;
    std::function<QVariantMap(qsizetype)> make_;
    // During an update: the new list's maker, and how many leading rows are already in their new place.
    std::function<QVariantMap(qsizetype)> pendingMake_;
    qsizetype settled_ = 0;
};

} // namespace orvane
