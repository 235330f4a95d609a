#include "app/keyed_list_model.h"

#include <QHash>

#include <algorithm>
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

    // A whole new list (another tab, say): one reset instead of a signal per row.
    const bool anyStays = std::any_of(keys_.cbegin(), keys_.cend(), [&wantedSet](const QString &k) { return wantedSet.contains(k); });
    if (!anyStays && !(keys_.isEmpty() && wanted.isEmpty())) {
        beginResetModel();
        rows_ = rows;
        keys_ = wanted;
        endResetModel();
        if (count() != before)
            Q_EMIT countChanged();
        return;
    }

    // Rows that go, a run at a time from the end.
    for (qsizetype end = keys_.size() - 1; end >= 0; --end) {
        if (wantedSet.contains(keys_[end]))
            continue;
        qsizetype first = end;
        while (first > 0 && !wantedSet.contains(keys_[first - 1]))
            --first;
        beginRemoveRows({}, int(first), int(end));
        rows_.remove(first, end - first + 1);
        keys_.remove(first, end - first + 1);
        endRemoveRows();
        end = first;
    }
    // Each wanted row in its place: kept, moved up from further down, or new (a run at a time).
    const QSet<QString> present(keys_.cbegin(), keys_.cend());
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (i < keys_.size() && keys_[i] == wanted[i]) {
            if (rows_[i] != rows[i]) {
                rows_[i] = rows[i];
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
            continue;
        }
        if (present.contains(wanted[i])) {
            const qsizetype from = keys_.indexOf(wanted[i], i + 1);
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
        qsizetype last = i;
        while (last + 1 < wanted.size() && !present.contains(wanted[last + 1]))
            ++last;
        beginInsertRows({}, int(i), int(last));
        for (qsizetype k = i; k <= last; ++k) {
            rows_.insert(k, rows[k]);
            keys_.insert(k, wanted[k]);
        }
        endInsertRows();
        i = last;
    }
    if (count() != before)
        Q_EMIT countChanged();
}

} // namespace orvane
