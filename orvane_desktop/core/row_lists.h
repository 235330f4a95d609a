#pragma once

#include "core/keyed_list_model.h"

namespace orvane {

// Lists the screens are given as arrays of maps (a controller's list property, a dialog's
// argument), as models with fixed roles, so delegates read each field as a typed required
// property instead of holding the row. Made in QML around the array: `model: ContactLinkList { rows:
// … }`. Rows keep their identity by their key, as in KeyedListModel.

// Contact links (the support menu, the premium dialog): glyph, label, address.
class ContactLinkList : public orvane::KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit ContactLinkList(QObject *parent = nullptr) : KeyedListModel({"glyph", "label", "url"}, "url", parent) { }
};

// The built-in player's quality menu: the entry's id (0 for "Auto", else the variant's track), its
// label, whether it is the one in use.
class QualityOptionList : public orvane::KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit QualityOptionList(QObject *parent = nullptr) : KeyedListModel({"entryId", "label", "inUse"}, "entryId", parent) { }
};

// The home screen's featured slides: picture, link, texts (the title's size follows its length).
class SlideList : public orvane::KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit SlideList(QObject *parent = nullptr)
        : KeyedListModel({"cover", "url", "title", "titleSize", "subtitle", "badge", "buttonText"}, "cover", parent)
    { }
};

// The source picker's tiles: label, glyph and whether the source can join the multi-view, chosen by
// position.
class SourceTileList : public orvane::KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit SourceTileList(QObject *parent = nullptr) : KeyedListModel({"label", "glyph", "multiView"}, "label", parent) { }
};

} // namespace orvane
