// Tells whether a component was freed while a call ran that may free it (a handler that closes a
// form, a menu that frees the control that opened it): the component tells the watch as it is
// freed, so the caller never touches a freed object to ask.
//
// Use: make a watch on the stack before the call; afterwards, Freed() says whether the component
// is gone, and only if it is not may the caller touch it.
#pragma once

#include <cstddef>

#include "framework/rtl/classes.h"

namespace fw {

// GCC 12 takes the watch's link for a dangling pointer where the caller's watch is inlined; the
// destructor unlinks it before the watch goes.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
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
    /// The newest live watch of `component` (null: none). Watches live on the stack: a frame that
    /// finds another newest watch further in knows that a frame between watches the component.
    static const TFreeWatch* Newest(const TComponent* component) { return component->freeWatches_; }

private:
    friend class TComponent;
    TComponent* watched_;
    TFreeWatch* prev_ = nullptr;
    TFreeWatch* next_ = nullptr;
    bool freed_ = false;
};
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

/// Calls `call`, which may free `component` (it raises a handler of the program's); true when the
/// component is still there afterwards, so that the caller may go on touching it.
template <class Call>
[[nodiscard]] bool Survives(TComponent* component, Call&& call) {
    const TFreeWatch watch(component);
    call();
    return !watch.Freed();
}

// ---------------------------------------------------------------------------------------------
// Freeing later. TComponent::Free frees at once only when nothing uses the component. It is in
// use while any handler of the program runs (every event passes TMethod's call, which counts it
// and holds its sender) and while it, a component it holds (its children and owned components)
// or one that holds it (its parent, else its owner) is held by a dispatch: a hold sits where a
// message enters a component (the control's window procedure, Perform, the procedures of its
// inner windows, the window handlers' dispatch, the skin provider's slot). Then it is retired:
// no event is raised on it any more, and it is freed as the platform's dispatch of the message
// during which Free was asked returns (the hook of win::loop), or when the loop pumps or goes
// idle with nothing holding it; still held then, it waits for the next one.

/// Holds a component for the length of a dispatch: Free leaves it, and what it holds or what
/// holds it, to the message loop meanwhile. A plain delete still frees it; Freed() says so, and
/// a hold made with `mustLive` (the frame touches the component afterwards) stops a debug build
/// at once with "freed during its own dispatch: use Free()".
class TDispatchHold {
public:
    /// Holds `component` until the end of the scope; `mustLive`: the frame uses it afterwards.
    explicit TDispatchHold(TComponent* component, bool mustLive = false);
    ~TDispatchHold();
    TDispatchHold(const TDispatchHold&) = delete;
    TDispatchHold& operator=(const TDispatchHold&) = delete;
    /// True when the component was deleted while held.
    bool Freed() const;

private:
    std::size_t index_;
    bool held_;
};

/// True when Free would leave `component` to the message loop now.
bool ComponentInUse(const TComponent* component);
/// Frees the retired components that nothing holds any more and whose dispatch has ended. The
/// message loop calls it as every dispatch returns, and when it pumps or goes idle.
void FreeRetiredComponents();
/// Frees every retired component, held or not (the end of the message loop of the program).
void FreeAllRetiredComponents();
/// The number of retired components waiting to be freed.
int RetiredComponentCount();
namespace detail {
/// The component's destructor: its holds learn that it is gone, and it leaves the retired list.
void ForgetHolds(TComponent* component);
}  // namespace detail
/// Where the rules read how deep the platform's dispatch runs now (the framework's controls set
/// it to the platform's count).
void SetDispatchDepthSource(int (*depth)());

}  // namespace fw
