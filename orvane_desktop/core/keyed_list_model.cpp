#include "core/keyed_list_model.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace orvane {

KeyedListModel::KeyedListModel(QList<QByteArray> roles, QByteArray key, QObject *parent)
    : QAbstractListModel(parent), roles_(std::move(roles)), key_(std::move(key))
{
    for (const QByteArray &role : roles_)
        roleKeys_ << QString::fromLatin1(role);
}

int KeyedListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant KeyedListModel::data(const QModelIndex &index, int role) const
{
    const int column = role - Qt::UserRole;
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || column < 0 || column >= roleKeys_.size())
        return {};
    return rowAt(index.row()).value(roleKeys_[column]);
}

const QVariantMap &KeyedListModel::rowAt(qsizetype i) const
{
    if (source_[i] != made) {
        // Rows already in their new place during an update come from the new list; the rest are
        // still the old list's rows, at their old index.
        rows_[i] = i < settled_ && pendingMake_ ? pendingMake_(i) : make_(source_[i]);
        source_[i] = made;
    }
    return rows_[i];
}

const QList<QVariantMap> &KeyedListModel::rows() const
{
    for (qsizetype i = 0; i < rows_.size(); ++i)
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

QStringList KeyedListModel::uniqueKeys(const QStringList &keys)
{
    // The key's text, and after a repeated one how many rows before had it: unique even when keys
    // repeat, and shared with the caller's text (nothing made) when they do not.
    QHash<QString, int> seen;
    seen.reserve(keys.size());
    QStringList out;
    out.reserve(keys.size());
    for (const QString &key : keys) {
        const int before = seen[key]++;
        out << (before == 0 ? key : key + QLatin1Char('\x1f') + QString::number(before));
    }
    return out;
}

QVariantList KeyedListModel::rowList() const
{
    QVariantList out;
    for (const QVariantMap &row : rows())
        out << row;
    return out;
}

void KeyedListModel::setRowList(const QVariantList &rows)
{
    QList<QVariantMap> maps;
    maps.reserve(rows.size());
    for (const QVariant &row : rows)
        maps << row.toMap();
    setRows(maps);
}

void KeyedListModel::setRows(const QList<QVariantMap> &rows)
{
    QStringList keys;
    keys.reserve(rows.size());
    const QString key = QString::fromLatin1(key_);
    for (const QVariantMap &row : rows)
        keys << row.value(key).toString();
    setLazyRows(keys, [rows](qsizetype i) { return rows.at(i); });
}

void KeyedListModel::setLazyRows(const QStringList &keys, std::function<QVariantMap(qsizetype)> make)
{
    const int before = count();
    const QStringList wanted = uniqueKeys(keys);
    const QSet<QString> wantedSet(wanted.cbegin(), wanted.cend());

    const bool anyStays = std::any_of(keys_.cbegin(), keys_.cend(), [&wantedSet](const QString &k) { return wantedSet.contains(k); });
    if (!anyStays) {
        if (keys_.isEmpty() && wanted.isEmpty()) {
            make_ = std::move(make);
            return;
        }
        // A whole new list (another tab, say): no identity to keep, so the rows already there take the
        // new content in place — views keep the delegates they made and only update what they
        // show, instead of making every one again — the rest are removed or added at the end, and
        // views are told to go back to their first row. No row is made before a view reads it.
        const qsizetype common = std::min(keys_.size(), wanted.size());
        if (wanted.size() < keys_.size()) {
            beginRemoveRows({}, int(wanted.size()), int(keys_.size()) - 1);
            rows_.resize(wanted.size());
            source_.resize(wanted.size());
            keys_.resize(wanted.size());
            endRemoveRows();
        }
        make_ = std::move(make);
        keys_ = wanted.mid(0, common);
        std::fill(rows_.begin(), rows_.end(), QVariantMap());
        std::iota(source_.begin(), source_.end(), qsizetype(0));
        if (wanted.size() > common) {
            beginInsertRows({}, int(common), int(wanted.size()) - 1);
            keys_ = wanted;
            rows_.resize(wanted.size());
            source_.resize(wanted.size());
            std::iota(source_.begin(), source_.end(), qsizetype(0));
            endInsertRows();
        }
        if (common > 0) {
            Q_EMIT replaced();
            Q_EMIT dataChanged(index(0), index(int(common) - 1));
        }
        if (count() != before)
            Q_EMIT countChanged();
        return;
    }

    // The same list changed: rows are removed, moved and inserted by key, so views keep the
    // delegates of the rest. Rows move with their make-state; a row made before keeps its old content
    // until it is compared below, and rows no view has read are never made here.
    pendingMake_ = std::move(make);
    settled_ = 0;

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
        source_.remove(first, end - first + 1);
        endRemoveRows();
        end = first;
    }
    // Each wanted row in its place, in order: kept, moved up from further down, or new (a run at a
    // time). Rows before `settled_` are in their final place.
    const QSet<QString> present(keys_.cbegin(), keys_.cend());
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (i < keys_.size() && keys_[i] == wanted[i]) {
            settled_ = i + 1;
            continue;
        }
        if (present.contains(wanted[i])) {
            const qsizetype from = keys_.indexOf(wanted[i], i + 1);
            beginMoveRows({}, int(from), int(from), {}, int(i));
            rows_.move(from, i);
            keys_.move(from, i);
            source_.move(from, i);
            settled_ = i + 1;
            endMoveRows();
            continue;
        }
        qsizetype last = i;
        while (last + 1 < wanted.size() && !present.contains(wanted[last + 1]))
            ++last;
        beginInsertRows({}, int(i), int(last));
        for (qsizetype k = i; k <= last; ++k) {
            rows_.insert(k, QVariantMap());
            keys_.insert(k, wanted[k]);
            source_.insert(k, k);
        }
        settled_ = last + 1;
        endInsertRows();
        i = last;
    }

    make_ = std::move(pendingMake_);
    pendingMake_ = nullptr;
    settled_ = 0;
    // Rows made before are made again from the new list and reported where they differ; the others
    // are made from it when first read.
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        if (source_[i] != made) {
            source_[i] = i;
            continue;
        }
        QVariantMap fresh = make_(i);
        if (fresh != rows_[i]) {
            rows_[i] = std::move(fresh);
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
        }
    }
    if (count() != before)
        Q_EMIT countChanged();
}

} // namespace orvane
