// Taking an item out of an owner's list of pointers.
#pragma once

#include <vector>

namespace fw {

/// Takes an item out of an owner's list of pointers, searching from the end: owners free their
/// items from the last one, which then leaves in one step, so freeing a whole list takes time
/// linear in its length. False when the item is not in the list.
template <typename T, typename U>
bool EraseFromBack(std::vector<T*>& list, const U* item) {
    for (auto it = list.end(); it != list.begin();) {
        --it;
        if (*it == item) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace fw
