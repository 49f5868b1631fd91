/// @file
/// Runs a clean-up when a scope ends, normally or by an exception, in place of a hand-written
///   try { ... } catch (...) { cleanUp(); throw; } cleanUp();
/// Usage: const auto guard = fw::OnScopeExit([&] { list->EndUpdate(); });
#pragma once

#include <exception>
#include <utility>

namespace fw {

/// Runs a callable when the scope ends; made by OnScopeExit.
template <class F>
class TScopeGuard {
public:
    /// Takes the clean-up to run at the end of the scope.
    explicit TScopeGuard(F f) : f_(std::move(f)), exceptions_(std::uncaught_exceptions()) {}
    TScopeGuard(const TScopeGuard&) = delete;
    TScopeGuard& operator=(const TScopeGuard&) = delete;
    /// On a normal exit an exception of the clean-up goes to the caller, as the clean-up's own call
    /// would. While an exception unwinds the scope, that exception goes on and the clean-up's is
    /// dropped (two at once would end the program).
    ~TScopeGuard() noexcept(false) {
        if (!active_) return;
        if (std::uncaught_exceptions() > exceptions_) {
            try {
                f_();
            } catch (...) {
            }
        } else {
            f_();
        }
    }
    /// The clean-up will not run.
    void Dismiss() { active_ = false; }

private:
    F f_;
    int exceptions_;
    bool active_ = true;
};

/// Returns a guard that runs f when the current scope ends, unless Dismiss is called first.
template <class F>
[[nodiscard]] TScopeGuard<F> OnScopeExit(F f) {
    return TScopeGuard<F>(std::move(f));
}

}  // namespace fw
