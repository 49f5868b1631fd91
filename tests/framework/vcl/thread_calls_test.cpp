#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "framework/rtl/thread.h"
#include "framework/vcl/forms.h"

namespace {

// A worker that hands one call to the GUI thread without waiting for it.
class QueueingThread : public fw::TThread {
public:
    explicit QueueingThread(std::atomic<std::thread::id>* ranOn) : ranOn_(ranOn) {}
    ~QueueingThread() override {
        Terminate();
        WaitFor();
    }

protected:
    void Execute() override {
        Queue([this] { ranOn_->store(std::this_thread::get_id()); });
    }

private:
    std::atomic<std::thread::id>* ranOn_;
};

TEST(ThreadCalls, QueuedCallRunsOnTheGuiThreadFromTheApplicationLoop) {
    fw::InitApplicationObjects();
    std::atomic<std::thread::id> ranOn{};
    auto* worker = fw::TThread::CreateStarted<QueueingThread>(&ranOn);

    // Only the application's loop runs queued calls; the worker's wake-up message brings it round.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ranOn.load() == std::thread::id{} && std::chrono::steady_clock::now() < deadline) {
        fw::Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(ranOn.load(), std::this_thread::get_id());
    delete worker;
}

}  // namespace
