/// @file
/// What the framework's collection items (status panels, list-view columns, extended combo-box
/// items) share: setters that store a published member and tell the collection, and the copy of all
/// published members from an item of the same class.
#pragma once

#include "framework/rtl/classes.h"

namespace fw {

/// Copies the listed members from `source` into `self` when `source` is an item of the same class;
/// false (nothing copied) for any other source.
template <class Item, class... Member>
bool CopyItemMembers(Item* self, TPersistent* source, Member Item::*... members) {
    auto* other = dynamic_cast<Item*>(source);
    if (other == nullptr) return false;
    ((self->*members = other->*members), ...);
    return true;
}

}  // namespace fw

/// Defines Class::SetName(Type v): stores v in field, then tells the collection the item changed (it repaints
/// the item).
#define FW_ITEM_SETTER(Class, Name, Type, field) \
    void Class::Set##Name(Type v) {              \
        field = v;                               \
        Changed(false);                          \
    }
