/*
 * Each change emits `changed` after the list is updated, and a call that alters nothing stays
 * silent.
 */
#include "core/multi_view_list.h"

#include <algorithm>

namespace orvane {

int MultiViewList::indexOf(const QString &address) const
{
    const auto found =
        std::find_if(streams_.cbegin(), streams_.cend(), [&address](const MultiViewStream &s) { return s.address() == address; });
    return found == streams_.cend() ? -1 : int(found - streams_.cbegin());
}

bool MultiViewList::add(MultiViewStream stream)
{
    const QString address = stream.address();
    // An address of spaces alone counts as none.
    if (full() || address.trimmed().isEmpty() || contains(address))
        return false;
    streams_ << std::move(stream);
    Q_EMIT changed();
    return true;
}

void MultiViewList::remove(int index)
{
    // An index outside 0 to size - 1, such as the -1 `indexOf` gives, is ignored.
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
