#include "app/keyed_list_model.h"

#include <QHash>
#include <QSet>

namespace orvane {

KeyedListModel::KeyedListModel(QList<QByteArray> roles, QByteArray key, QObject *parent)
    : QAbstractListModel(parent), roles_(std::move(roles)), key_(std::move(key))
{
}

int KeyedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant KeyedListModel::data(const QModelIndex &index, int role) const
{
    const int column = role - Qt::UserRole;
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || column < 0
        || column >= roles_.size())
        return {};
    return rows_[index.row()].value(QString::fromLatin1(roles_[column]));
}

QHash<int, QByteArray> KeyedListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (qsizetype i = 0; i < roles_.size(); ++i)
        names.insert(Qt::UserRole + int(i), roles_[i]);
    return names;
}

QStringList KeyedListModel::keysOf(const QList<QVariantMap> &rows) const
{
    // The key's text and how many rows before had it: unique even when keys repeat.
    QHash<QString, int> seen;
    QStringList keys;
    for (const QVariantMap &row : rows) {
        const QString key = row.value(QString::fromLatin1(key_)).toString();
        keys << key + QLatin1Char('\x1f') + QString::number(seen[key]++);
    }
    return keys;
}

void KeyedListModel::setRows(const QList<QVariantMap> &rows)
{
    const int before = count();
    const QStringList wanted = keysOf(rows);
    const QSet<QString> wantedSet(wanted.cbegin(), wanted.cend());

    // Rows that go.
    for (qsizetype i = keys_.size() - 1; i >= 0; --i) {
        if (wantedSet.contains(keys_[i]))
            continue;
        beginRemoveRows({}, int(i), int(i));
        rows_.removeAt(i);
        keys_.removeAt(i);
        endRemoveRows();
    }
    // Each wanted row in its place: kept, moved up from further down, or new.
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (i < keys_.size() && keys_[i] == wanted[i]) {
            if (rows_[i] != rows[i]) {
                rows_[i] = rows[i];
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
            continue;
        }
        const qsizetype from = keys_.indexOf(wanted[i], i + 1);
        if (from > i) {
            beginMoveRows({}, int(from), int(from), {}, int(i));
            rows_.move(from, i);
            keys_.move(from, i);
            endMoveRows();
            if (rows_[i] != rows[i]) {
                rows_[i] = rows[i];
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
            continue;
        }
        beginInsertRows({}, int(i), int(i));
        rows_.insert(i, rows[i]);
        keys_.insert(i, wanted[i]);
        endInsertRows();
    }
    if (count() != before)
        Q_EMIT countChanged();
}

} // namespace orvane
