// Tells whether a component was freed while a call ran that may free it (a handler that closes a
// form, a menu that frees the control that opened it): the watch learns it through the component's
// free notification, so the caller never touches a freed object to ask.
//
// Use: make a watch on the stack before the call; afterwards, Freed() says whether the component
// is gone, and only if it is not may the caller touch it.
#pragma once

#include "framework/rtl/classes.h"

namespace fw {

/// Watches one component for being freed, through its free notification.
class TFreeWatch : public TComponent {
public:
    /// Starts watching `watched` (null: nothing is watched, and nothing is freed).
    explicit TFreeWatch(TComponent* watched) : TComponent(nullptr), watched_(watched) {
        if (watched_ != nullptr) watched_->FreeNotification(this);
    }
    ~TFreeWatch() override {
        if (watched_ != nullptr) watched_->RemoveFreeNotification(this);
    }
    TFreeWatch(const TFreeWatch&) = delete;
    TFreeWatch& operator=(const TFreeWatch&) = delete;
    /// True once the watched component was freed.
    bool Freed() const { return freed_; }
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        if (operation == opRemove && component == watched_ && watched_ != nullptr) {
            watched_ = nullptr;
            freed_ = true;
        }
    }

private:
    TComponent* watched_;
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
