// Tells whether a component was freed while a call ran that may free it (a handler that closes a
// form, a menu that frees the control that opened it): the component tells the watch as it is
// freed, so the caller never touches a freed object to ask.
//
// Use: make a watch on the stack before the call; afterwards, Freed() says whether the component
// is gone, and only if it is not may the caller touch it.
#pragma once

#include "framework/rtl/classes.h"

namespace fw {

/// Watches one component for being freed. The component tells its watches as it is freed, at the
/// point where it sends its free notifications; a watch is not a component itself, so making one
/// costs two links, no allocation (a call that may free a control watches it at every mouse move).
class TFreeWatch {
public:
    /// Starts watching `watched` (null: nothing is watched, and nothing is freed).
    explicit TFreeWatch(TComponent* watched) : watched_(watched) {
        if (watched_ == nullptr) return;
        next_ = watched_->freeWatches_;
        if (next_ != nullptr) next_->prev_ = this;
        watched_->freeWatches_ = this;
    }
    ~TFreeWatch() {
        if (watched_ == nullptr) return;
        if (prev_ != nullptr)
            prev_->next_ = next_;
        else
            watched_->freeWatches_ = next_;
        if (next_ != nullptr) next_->prev_ = prev_;
    }
    TFreeWatch(const TFreeWatch&) = delete;
    TFreeWatch& operator=(const TFreeWatch&) = delete;
    /// True once the watched component was freed.
    bool Freed() const { return freed_; }

private:
    friend class TComponent;
    TComponent* watched_;
    TFreeWatch* prev_ = nullptr;
    TFreeWatch* next_ = nullptr;
    bool freed_ = false;
};

/// Calls `call`, which may free `component` (it raises a handler of the program's); true when the
/// component is still there afterwards, so that the caller may go on touching it.
template <class Call>
bool Survives(TComponent* component, Call&& call) {
    const TFreeWatch watch(component);
    call();
    return !watch.Freed();
}

}  // namespace fw
