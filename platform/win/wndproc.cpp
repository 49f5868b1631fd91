// The registry of window procedures: plain functions and bound callables, each with an id.
#include <array>
#include <atomic>
#include <mutex>
#include <unordered_map>

#include "platform/win/internal.h"

namespace win {
namespace {

// Hands out numeric ids for window procedures and sends messages through them. An id is a
// one-based position in a table that grows by chunks, and id 0 names no entry. Adding an entry
// takes the registry mutex, while lookup by id reads only atomics. A plain function keeps one
// entry however often it is wrapped; a callable gets a new one each time. After a callable is
// retired, new calls through its id go on to its passTo procedure, or to DefWindowProc if there is
// none.
struct ProcEntry {
    WndProcFunction fn = nullptr;
    WndProcCallable callable;
    bool retired = false;
    WNDPROC passTo;
    int depth = 0;  // calls running
};

// The table holds at most 1024 * 4096 = 4194304 entries. Chunks are never moved or reused, so an
// entry pointer held during a call stays valid while that call registers more procedures.
constexpr std::size_t kChunk = 1024;
constexpr std::size_t kChunks = 4096;

struct ProcRegistry {
    std::mutex mutex;
    std::array<std::atomic<ProcEntry*>, kChunks> chunks{};
    std::atomic<std::uint32_t> count{0};
    std::unordered_map<WndProcFunction, std::uint32_t> byFunction;

    ~ProcRegistry() {
        for (auto& c : chunks) delete[] c.load();
    }

    ProcEntry* Get(std::uint32_t id) {
        if (id == 0 || id > count.load(std::memory_order_acquire)) return nullptr;
        // Id 1025 gives index 1024, which is slot 0 of chunk 1.
        std::uint32_t index = id - 1;
        ProcEntry* chunk = chunks[index / kChunk].load(std::memory_order_acquire);
        return chunk ? &chunk[index % kChunk] : nullptr;
    }

    // Caller holds the mutex.
    std::uint32_t Add() {
        std::uint32_t index = count.load(std::memory_order_relaxed);
        if (index / kChunk >= kChunks) return 0;
        if (!chunks[index / kChunk].load()) chunks[index / kChunk].store(new ProcEntry[kChunk]);
        // The count is raised last, with release order: a reader whose acquire load sees the new
        // count also sees the chunk pointer stored before it.
        count.store(index + 1, std::memory_order_release);
        return index + 1;
    }
};

ProcRegistry& Registry() {
    static ProcRegistry* r = new ProcRegistry;  // lives for the whole run: procedures outlive objects
    return *r;
}

}  // namespace

WNDPROC::WNDPROC(WndProcFunction fn) {
    if (!fn) return;
    ProcRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byFunction.find(fn);
    if (it != r.byFunction.end()) {
        id_ = it->second;
        return;
    }
    std::uint32_t id = r.Add();
    if (!id) return;
    r.Get(id)->fn = fn;
    r.byFunction.emplace(fn, id);
    id_ = id;
}

WNDPROC MakeWndProc(WndProcCallable fn) {
    if (!fn) return WNDPROC();
    ProcRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    std::uint32_t id = r.Add();
    if (!id) return WNDPROC();
    r.Get(id)->callable = std::move(fn);
    return WNDPROC(static_cast<LONG_PTR>(id));
}

void RetireWndProc(WNDPROC proc, WNDPROC passTo) {
    ProcEntry* e = Registry().Get(proc.Id());
    if (!e || e->fn) return;  // plain functions never retire
    if (passTo == proc) passTo = WNDPROC();
    e->retired = true;
    e->passTo = passTo;
    // A callable that is still running must not be destroyed under itself; in that case the last
    // CallProc to leave clears it.
    if (e->depth == 0) e->callable = nullptr;
}

namespace detail {

LRESULT CallProc(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // A chain of retired procedures is followed without recursion; a loop ends at DefWindowProc.
    for (int hops = 0; hops < 64; ++hops) {
        ProcEntry* e = Registry().Get(proc.Id());
        if (!e) return DefWindowProc(h, msg, wp, lp);
        if (e->fn) return e->fn(h, msg, wp, lp);
        if (e->retired || !e->callable) {
            if (!e->passTo) return DefWindowProc(h, msg, wp, lp);
            proc = e->passTo;
            continue;
        }
        ++e->depth;
        // The destructor runs on return and on an exception alike, so nested calls keep depth
        // balanced.
        struct Leave {
            ProcEntry* e;
            ~Leave() {
                if (--e->depth == 0 && e->retired) e->callable = nullptr;
            }
        } leave{e};
        return e->callable(h, msg, wp, lp);
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace detail

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    return detail::CallProc(proc, hwnd, msg, wParam, lParam);
}

}  // namespace win
