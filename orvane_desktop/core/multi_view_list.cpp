#include "core/multi_view_list.h"

#include <algorithm>

namespace orvane {

bool MultiViewList::contains(const QString &address) const
{
    return std::any_of(streams_.cbegin(), streams_.cend(), [&address](const MultiViewStream &s) { return s.address() == address; });
}

bool MultiViewList::add(MultiViewStream stream)
{
    const QString address = stream.address();
    if (full() || address.trimmed().isEmpty() || contains(address))
        return false;
    streams_ << std::move(stream);
    Q_EMIT changed();
    return true;
}

void MultiViewList::remove(int index)
{
    if (index < 0 || index >= streams_.size())
        return;
    streams_.removeAt(index);
    Q_EMIT changed();
}

void MultiViewList::clear()
{
    if (streams_.isEmpty())
        return;
    streams_.clear();
    Q_EMIT changed();
}

} // namespace orvane
