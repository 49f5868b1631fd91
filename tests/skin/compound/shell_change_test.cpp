// The change notifier on real folders: its worker hands changes to the GUI thread, takes new
// options, waits for a better root and stops at once while it waits. ThreadSanitizer runs these.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "framework/rtl/thread.h"
#include "skin/compound/shell_change.h"
#include "tests/support/pump.h"
#include "tests/support/temp_folder.h"

using namespace skin;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Counts the calls of its handler and remembers the thread they came on (GUI thread only).
struct Receiver : fw::TObject {
    int calls = 0;
    bool offThread = false;
    void Changed() {
        ++calls;
        if (std::this_thread::get_id() != fw::MainThreadID()) offThread = true;
    }
    TmvChangeEvent Handler() { return TmvChangeEvent(this, &Receiver::Changed); }
};

bool Pump(const std::function<bool()>& done,
          std::chrono::milliseconds deadline = qorvel::test::kPumpDeadline) {
    return qorvel::test::PumpUntil(
        done, [] { fw::CheckSynchronize(5); }, deadline);
}

// True once the worker watches with the options given last.
bool Ready(TmvCustomShellChangeNotifier& n) {
    return n.Thread() && win::WaitForSingleObject(n.Thread()->ReadyEvent, 20000) == win::WAIT_OBJECT_0;
}

class ShellChange : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(a);
        fs::create_directories(b);
    }
    qorvel::test::TempFolder tmp{"notify"};
    std::string a = tmp / "a", b = tmp / "b";
    Receiver first, second;
};

TEST_F(ShellChange, HandlerStartsTheWorkerAndChangesArriveOnTheGuiThread) {
    TmvShellChangeNotifier n(nullptr);
    EXPECT_EQ(n.Root(), "C:\\");
    EXPECT_TRUE(n.WatchSubTree());
    EXPECT_EQ(n.NotifyFilters(), (1u << nfFileNameChange) | (1u << nfDirNameChange));
    n.SetRoot(a);
    n.SetWatchSubTree(false);
    EXPECT_EQ(n.Thread(), nullptr) << "no handler, no worker";

    n.SetOnChange(first.Handler());
    ASSERT_TRUE(n.Thread());
    ASSERT_TRUE(Ready(n));
    const auto created = Clock::now();
    tmp.Write("a/new.txt", "x");
    ASSERT_TRUE(Pump([&] { return first.calls > 0; }, std::chrono::milliseconds(200)))
        << "a new file is reported within 200 ms";
    EXPECT_LE(Clock::now() - created, std::chrono::milliseconds(200));
    EXPECT_FALSE(first.offThread);

    // A new handler takes over while the worker runs.
    n.SetOnChange(second.Handler());
    const int before = first.calls;
    fs::create_directory(tmp / "a/folder");
    ASSERT_TRUE(Pump([&] { return second.calls > 0; }));
    EXPECT_EQ(first.calls, before);
    EXPECT_FALSE(second.offThread);
}

TEST_F(ShellChange, NewOptionsAreTakenWhileTheWorkerWaits) {
    TmvShellChangeNotifier n(nullptr);
    n.SetRoot(a);
    n.SetOnChange(first.Handler());
    ASSERT_TRUE(Ready(n));
    n.SetRoot(b);
    ASSERT_TRUE(Ready(n)) << "the worker reopened its handle for the new root";
    tmp.Write("a/ignored.txt", "x");  // the old root is no longer watched
    tmp.Write("b/seen.txt", "x");
    ASSERT_TRUE(Pump([&] { return first.calls > 0; }));
    fw::CheckSynchronize(20);
    EXPECT_EQ(first.calls, 1);

    // The same root again is no change; a folder-only filter ignores files.
    n.SetRoot(fs::path(b).string());
    n.SetFilters(1u << nfDirNameChange);
    ASSERT_TRUE(Ready(n));
    tmp.Write("b/file.txt", "x");
    fs::create_directory(tmp / "b/sub");
    ASSERT_TRUE(Pump([&] { return first.calls > 1; }));
    n.SetWatchSubTree(true);
    ASSERT_TRUE(Ready(n));
    const int before = first.calls;
    fs::create_directory(tmp / "b/sub/deeper");
    ASSERT_TRUE(Pump([&] { return first.calls > before; })) << "a folder below the root, with the subtree";
}

TEST_F(ShellChange, RootInOtherLettersIsAnotherFolder) {
    const std::string upper = tmp / "A";
    fs::create_directories(upper);
    TmvShellChangeNotifier n(nullptr);
    n.SetRoot(a);
    n.SetOnChange(first.Handler());
    ASSERT_TRUE(Ready(n));
    n.SetRoot(upper);
    EXPECT_EQ(n.Root(), upper);
    ASSERT_TRUE(Ready(n)) << "the worker watches the folder named in capitals";
    tmp.Write("A/seen.txt", "x");
    ASSERT_TRUE(Pump([&] { return first.calls > 0; }));
}

TEST_F(ShellChange, RootThatCannotBeWatchedWaitsForABetterOne) {
    auto n = std::make_unique<TmvShellChangeNotifier>(nullptr);
    n->SetRoot(tmp / "missing");
    n->SetOnChange(first.Handler());
    ASSERT_TRUE(n->Thread());
    n->SetRoot(a);
    ASSERT_TRUE(Ready(*n));
    tmp.Write("a/x.txt", "x");
    ASSERT_TRUE(Pump([&] { return first.calls > 0; }));

    // Destroying a notifier whose root failed ends without waiting for anything.
    auto broken = std::make_unique<TmvShellChangeNotifier>(nullptr);
    broken->SetRoot(tmp / "missing");
    broken->SetOnChange(second.Handler());
    const auto start = Clock::now();
    broken.reset();
    EXPECT_LT(Clock::now() - start, qorvel::test::kPumpDeadline);
    EXPECT_EQ(second.calls, 0);
}

TEST_F(ShellChange, StoppingTheWorkerWhileItWaitsEndsAtOnce) {
    for (int round = 0; round < 3; ++round) {
        auto n = std::make_unique<TmvShellChangeNotifier>(nullptr);
        n->SetRoot(a);
        n->SetOnChange(first.Handler());
        ASSERT_TRUE(Ready(*n));
        if (round == 1) tmp.Write("a/pending" + std::to_string(round), "x");  // a change on its way
        const auto start = Clock::now();
        n.reset();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)) << "round " << round;
    }
    // A handler may free its own notifier (the views switch their refresh off and on in it).
    struct Freeing : fw::TObject {
        std::unique_ptr<TmvShellChangeNotifier> notifier;
        int calls = 0;
        void Changed() {
            ++calls;
            notifier.reset();
        }
    } freeing;
    freeing.notifier = std::make_unique<TmvShellChangeNotifier>(nullptr);
    freeing.notifier->SetRoot(b);
    freeing.notifier->SetOnChange(TmvChangeEvent(&freeing, &Freeing::Changed));
    ASSERT_TRUE(Ready(*freeing.notifier));
    tmp.Write("b/frees.txt", "x");
    ASSERT_TRUE(Pump([&] { return freeing.calls > 0; }));
    EXPECT_EQ(freeing.notifier, nullptr);
    tmp.Write("b/more.txt", "x");
    fw::CheckSynchronize(20);
    EXPECT_EQ(freeing.calls, 1);

    const int calls = first.calls;
    tmp.Write("a/after.txt", "x");
    fw::CheckSynchronize(20);
    EXPECT_EQ(first.calls, calls) << "nothing is reported after the notifier went";
}

}  // namespace
