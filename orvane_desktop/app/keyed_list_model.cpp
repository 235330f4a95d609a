/*
 * Turns a new list of rows into the smallest set of model signals that leads there from the old
 * one. Keys are first made unique, then compared: when none survives, the model is reset,
 * otherwise setRows removes, moves, inserts and updates rows in place. Rows can also stay empty
 * placeholders after a reset, filled by make_ as data() reads them. rows_ and keys_ run in
 * parallel and must change together, between the matching begin and end calls.
 */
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
    // Undoes the numbering of roleNames: Qt::UserRole + 2 reads roles_[2]. Built-in roles such as
    // Qt::DisplayRole come out negative and give an empty value.
    const int column = role - Qt::UserRole;
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || column < 0
        || column >= roles_.size())
        return {};
    return rowAt(index.row()).value(QString::fromLatin1(roles_[column]));
}

// Makes the row on first use and keeps it, so make_ runs once per row after a reset. This happens
// in const reads, which is why rows_ and made_ are mutable. The reference points into rows_ and
// lasts only until the list changes.
const QVariantMap &KeyedListModel::rowAt(qsizetype i) const
{
    if (make_ && !made_[i]) {
        rows_[i] = make_(i);
        made_[i] = true;
    }
    return rows_[i];
}

const QList<QVariantMap> &KeyedListModel::rows() const
{
    // Without a maker the loop ends at once, as the rows are already complete.
    for (qsizetype i = 0; make_ && i < rows_.size(); ++i)
        rowAt(i);
    return rows_;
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
    QStringList keys;
    keys.reserve(rows.size());
    for (const QVariantMap &row : rows)
        keys << row.value(QString::fromLatin1(key_)).toString();
    return uniqueKeys(keys);
}

QStringList KeyedListModel::uniqueKeys(const QStringList &keys)
{
    // The key's text and how many rows before had it: unique even when keys repeat.
    QHash<QString, int> seen;
    QStringList out;
    out.reserve(keys.size());
    for (const QString &key : keys)
        out << key + QLatin1Char('\x1f') + QString::number(seen[key]++);
    return out;
}

// Swaps in everything between the reset signals, so a view never sees new keys with old rows. A
// null `make` means that `rows` is already complete.
void KeyedListModel::resetTo(QList<QVariantMap> rows, QStringList keys, std::function<QVariantMap(qsizetype)> make)
{
    const int before = count();
    beginResetModel();
    rows_ = std::move(rows);
    keys_ = std::move(keys);
    make_ = std::move(make);
    made_ = make_ ? QList<bool>(rows_.size(), false) : QList<bool>();
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

void KeyedListModel::setLazyRows(const QStringList &keys, std::function<QVariantMap(qsizetype)> make)
{
    QStringList wanted = uniqueKeys(keys);
    const bool anyStays = std::any_of(keys_.cbegin(), keys_.cend(), [set = QSet<QString>(wanted.cbegin(), wanted.cend())](const QString &k) {
        return set.contains(k);
    });
    if (!anyStays) {
        if (!(keys_.isEmpty() && wanted.isEmpty()))
            resetTo(QList<QVariantMap>(wanted.size()), std::move(wanted), std::move(make));
        return;
    }
    // Some row stays, so its values must be compared and all rows are made here. setRows reads the
    // keys again from these rows, so `make(i)` must give row i the same key value as `keys[i]`.
    QList<QVariantMap> rows;
    rows.reserve(keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i)
        rows << make(i);
    setRows(rows);
}

void KeyedListModel::setRows(const QList<QVariantMap> &rows)
{
    const int before = count();
    const QStringList wanted = keysOf(rows);
    const QSet<QString> wantedSet(wanted.cbegin(), wanted.cend());

    // A whole new list (another tab, say): one reset instead of a signal per row.
    const bool anyStays = std::any_of(keys_.cbegin(), keys_.cend(), [&wantedSet](const QString &k) { return wantedSet.contains(k); });
    // Also covers filling an empty model and emptying a full one. Two empty lists go on to the
    // loops below, which then do nothing.
    if (!anyStays && !(keys_.isEmpty() && wanted.isEmpty())) {
        resetTo(rows, wanted, nullptr);
        return;
    }
    // Rows still to be made are made now: they are compared with the new ones below.
    if (make_) {
        // The parameter hides the method of the same name, hence `this->`.
        this->rows();
        make_ = nullptr;
        made_.clear();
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
    // Before each step the first i keys already equal the first i wanted ones. All keys left in
    // the model are wanted, so nothing is left over at the end.
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (i < keys_.size() && keys_[i] == wanted[i]) {
            if (rows_[i] != rows[i]) {
                rows_[i] = rows[i];
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
            continue;
        }
        if (present.contains(wanted[i])) {
            // The places before i are settled and keys are unique, so the row is found further
            // down. Turning A B C into C A B takes one move from 2 to 0, after which A and B match
            // in place.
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
        // The run stops at the next key the model already has, since that one must be moved or
        // kept, not inserted again.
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
