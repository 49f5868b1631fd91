// Freeing a component later: the holds where messages and events enter components, and the list
// of retired components that the message loop frees (framework/rtl/free_watch.h).
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "framework/rtl/classes.h"
#include "framework/rtl/free_watch.h"

namespace fw {

namespace {

struct Hold {
    TComponent* component;  // null once deleted (or for an event without a component sender)
    bool mustLive;
};

struct Retired {
    TComponent* component;
    int dispatchDepth;  // the platform's dispatch depth when Free was asked
    int eventDepth;     // the handlers running then
};

// Per thread: the GUI thread runs the loop; a worker's events never meet its holds.
thread_local std::vector<Hold>* t_holds = nullptr;
thread_local std::vector<Retired>* t_retired = nullptr;
thread_local int t_eventDepth = 0;
int (*g_dispatchDepth)() = nullptr;

// A thread's hold list goes with the thread (a worker that raised an event has one too). Made on
// the heap and dropped at the thread's end, so that an event raised later in the GUI thread's exit
// finds a list again rather than a destroyed one.
struct ThreadHolds {
    ThreadHolds() = default;
    ThreadHolds(const ThreadHolds&) = delete;
    ThreadHolds& operator=(const ThreadHolds&) = delete;
    ~ThreadHolds() {
        delete t_holds;
        t_holds = nullptr;
    }
};
thread_local ThreadHolds t_holdsOwner;

std::vector<Hold>& Holds() {
    if (t_holds == nullptr) {
        static_cast<void>(&t_holdsOwner);  // its end frees the list
        t_holds = new std::vector<Hold>;
    }
    return *t_holds;
}

// Never freed: a component still retired at the end of a run stays reachable, not lost.

std::vector<Retired>& RetiredList() {
    if (t_retired == nullptr) t_retired = new std::vector<Retired>;
    return *t_retired;
}

int DispatchDepth() {
    return g_dispatchDepth != nullptr ? g_dispatchDepth() : 0;
}

// What holds a component: its parent, else its owner.
const TComponent* HolderOf(const TComponent* c) {
    const TComponent* parent = c->GetParentComponent();
    return parent != nullptr ? parent : c->Owner();
}

// True when `outer` is `inner` or holds it, directly or further up.
bool Encloses(const TComponent* outer, const TComponent* inner) {
    for (const TComponent* c = inner; c != nullptr; c = HolderOf(c))
        if (c == outer) return true;
    return false;
}

bool Held(const TComponent* component) {
    if (t_holds == nullptr) return false;
    for (const Hold& h : *t_holds)
        if (h.component != nullptr && (Encloses(component, h.component) || Encloses(h.component, component)))
            return true;
    return false;
}

std::size_t PushHold(TComponent* component, bool mustLive) {
    auto& holds = Holds();
    holds.push_back(Hold{component, mustLive});
    return holds.size() - 1;
}

void PopHold(std::size_t index) {
    auto& holds = Holds();
    // Holds end in the reverse order they began; an exception unwinds them the same way.
    holds.resize(index);
}

// True when a retired component may be freed now: nothing holds it and the dispatch (or, outside
// any, the handler) during which Free was asked has ended.
bool Due(const Retired& r, int depth) {
    if (Held(r.component)) return false;
    if (r.dispatchDepth > depth) return true;
    if (r.dispatchDepth == depth && t_eventDepth < r.eventDepth) return true;
    return depth == 0 && t_eventDepth == 0;
}

// Takes the first retired component `due` picks out of the list; null when none.
template <class DuePred>
TComponent* TakeRetired(DuePred due) {
    if (t_retired == nullptr) return nullptr;
    auto& list = *t_retired;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (due(list[i])) {
            TComponent* c = list[i].component;
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return c;
        }
    return nullptr;
}

}  // namespace

// Reached by the component's destructor (a friend of TComponent).
struct FreeLater {
    static void Forget(TComponent* c) {
        if (t_holds != nullptr)
            for (Hold& h : *t_holds) {
                if (h.component != c) continue;
#ifndef NDEBUG
                if (h.mustLive) {
                    std::fprintf(stderr, "%s %s: freed during its own dispatch: use Free()\n",
                                 c->ClassName().c_str(), c->Name().c_str());
                    std::abort();
                }
#endif
                h.component = nullptr;
            }
        if (c->freePending_ && t_retired != nullptr)
            std::erase_if(*t_retired, [c](const Retired& r) { return r.component == c; });
    }
    // Its last events (a form's OnDestroy) are raised: it is no longer retired once it goes.
    static void Delete(TComponent* c) {
        c->freePending_ = false;
        try {
            c->BeforeDestruction();
        } catch (...) {
            delete c;
            throw;
        }
        delete c;
    }
    static void Retire(TComponent* c) {
        c->freePending_ = true;
        RetiredList().push_back(Retired{c, DispatchDepth(), t_eventDepth});
        c->Retire();
    }
};

namespace detail {
void ForgetHolds(TComponent* component) {
    FreeLater::Forget(component);
}
}  // namespace detail

void TComponent::Free() {
    if (freePending_ || HasState(csDestroying)) return;
    if (ComponentInUse(this)) {
        FreeLater::Retire(this);
        return;
    }
    FreeLater::Delete(this);
}

bool ComponentInUse(const TComponent* component) {
    return t_eventDepth > 0 || Held(component);
}

TDispatchHold::TDispatchHold(TComponent* component, bool mustLive)
    : index_(PushHold(component, mustLive)), held_(component != nullptr) {}

TDispatchHold::~TDispatchHold() {
    PopHold(index_);
}

bool TDispatchHold::Freed() const {
    return held_ && Holds()[index_].component == nullptr;
}

void FreeRetiredComponents() {
    if (t_retired == nullptr || t_retired->empty()) return;
    const int depth = DispatchDepth();
    // Freeing one may retire or free others (its owned components leave the list themselves).
    while (TComponent* c = TakeRetired([depth](const Retired& r) { return Due(r, depth); }))
        FreeLater::Delete(c);
}

void FreeAllRetiredComponents() {
    while (TComponent* c = TakeRetired([](const Retired&) { return true; })) FreeLater::Delete(c);
}

int RetiredComponentCount() {
    return t_retired == nullptr ? 0 : static_cast<int>(t_retired->size());
}

void SetDispatchDepthSource(int (*depth)()) {
    g_dispatchDepth = depth;
}

namespace detail {

TEventScope::TEventScope(TObject* sender) {
    auto* component = dynamic_cast<TComponent*>(sender);
    hold_ = PushHold(component, false);
    ++t_eventDepth;
    for (const TComponent* c = component; c != nullptr && !skip_; c = HolderOf(c)) skip_ = c->FreePending();
}

TEventScope::~TEventScope() {
    --t_eventDepth;
    PopHold(hold_);
}

}  // namespace detail

}  // namespace fw
