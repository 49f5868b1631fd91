// Events, mutexes and waits across real threads, and directory change handles on real folders.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/shell/change_notify.h"
#include "platform/shell/kernel_objects.h"
#include "tests/support/temp_folder.h"

using namespace win;

namespace {

// Drives events, mutexes and folder change handles through real waits and checks both the result
// and the state a wait leaves behind. A successful wait can use up what it waited for: an
// automatic event resets, a mutex gains one more hold and a change handle drops its change, so
// later steps rely on the exact order of earlier ones. A zero timeout probes a state without
// blocking. INFINITE stands where a signal is already there or must come, so a lost signal hangs
// the test there instead of failing it.
TEST(WaitObjects, EventsMutexesAndTheOrderOfAWait) {
    // The second argument selects manual reset and the third the starting state, so this event
    // starts unset and the automatic one starts set.
    HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE automatic = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    ASSERT_TRUE(manual && automatic);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT) << "an automatic event resets when taken";
    SetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0) << "a manual event stays set";
    SetEvent(automatic);
    HANDLE both[] = {automatic, manual};
    // Both events are set. Taking index 0 resets the automatic one and leaves the manual one
    // alone, which is why the same call then returns index 1.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, INFINITE), WAIT_OBJECT_0) << "the lowest index wins";
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
    ResetEvent(manual);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 10), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_FAILED) << "waiting for all is not offered";

    // A mutex is re-entrant for its owner and closed to other threads until fully released.
    HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
    // The mutex was created already owned, so this wait makes a second hold, and two releases are
    // needed before another thread can take it.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    std::atomic<DWORD> other{0};
    std::thread([&] {
        other = WaitForSingleObject(mutex, 0);
        EXPECT_FALSE(ReleaseMutex(mutex));
        // The last error is kept per thread, so it must be read inside the thread whose call
        // failed.
        EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    }).join();
    EXPECT_EQ(other.load(), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex)) << "released twice, taken twice";
    std::thread([&] {
        // The mutex is free by now, so the wait returns at once. The thread releases its hold
        // before it ends, leaving no abandoned mutex behind.
        other = WaitForSingleObject(mutex, INFINITE);
        ReleaseMutex(mutex);
    }).join();
    EXPECT_EQ(other.load(), WAIT_OBJECT_0);

    // A worker blocked in a wait wakes when another thread sets the event.
    std::thread waiter([&] { other = WaitForMultipleObjects(2, both, FALSE, INFINITE); });
    // Works whether or not the thread is already waiting, because a manual event stays set until
    // it is reset.
    SetEvent(manual);
    waiter.join();
    EXPECT_EQ(other.load(), WAIT_OBJECT_0 + 1);

    for (HANDLE h : {manual, automatic, mutex}) EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(manual)) << "a closed handle stays dead";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(manual));
}

// The test framework builds a fresh fixture per test, so changes made by one test cannot reach the
// handles of another.
class ChangeHandles : public ::testing::Test {
protected:
    qorvel::test::TempFolder dir{"changes"};
};

TEST_F(ChangeHandles, ReportTheChangesTheFilterAsksFor) {
    // Made before the watches begin, so it does not count as a folder change later.
    std::filesystem::create_directory(dir / "sub");
    // Three views of one folder: file names at the top level, folder names at the top level, and
    // file names in the whole tree.
    HANDLE names = FindFirstChangeNotificationA(dir.Root().c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    HANDLE folders = FindFirstChangeNotificationA(dir.Root().c_str(), FALSE, FILE_NOTIFY_CHANGE_DIR_NAME);
    HANDLE tree = FindFirstChangeNotificationA(dir.Root().c_str(), TRUE, FILE_NOTIFY_CHANGE_FILE_NAME);
    ASSERT_NE(names, INVALID_HANDLE_VALUE);
    ASSERT_NE(folders, INVALID_HANDLE_VALUE);
    ASSERT_NE(tree, INVALID_HANDLE_VALUE);
    EXPECT_EQ(WaitForSingleObject(names, 0), WAIT_TIMEOUT);

    dir.Write("a.txt", "x");
    // Waits without a limit because the system may deliver the change some time after the write
    // returns.
    EXPECT_EQ(WaitForSingleObject(names, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(names, 0), WAIT_TIMEOUT) << "the wait took the change";
    EXPECT_EQ(WaitForSingleObject(tree, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(folders, 0), WAIT_TIMEOUT) << "a file is no folder change";
    // Called for this handle only; tree is waited on again further down without it and still
    // reports new changes.
    EXPECT_TRUE(FindNextChangeNotification(names));

    // A file below a sub-folder: only the handle that watches the tree sees it, also in a folder made
    // after the watch began.
    dir.Write("sub/b.txt", "x");
    EXPECT_EQ(WaitForSingleObject(tree, INFINITE), WAIT_OBJECT_0);
    std::filesystem::create_directory(dir / "later");
    // The file goes into the new folder only after the folder itself has been reported.
    EXPECT_EQ(WaitForSingleObject(folders, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(tree, 0), WAIT_TIMEOUT) << "a folder is no file change";
    dir.Write("later/c.txt", "x");
    EXPECT_EQ(WaitForSingleObject(tree, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(names, 0), WAIT_TIMEOUT) << "not watching below";

    for (HANDLE h : {names, folders, tree}) EXPECT_TRUE(FindCloseChangeNotification(h));
    EXPECT_FALSE(FindNextChangeNotification(names));
}

TEST_F(ChangeHandles, FolderThatCannotBeWatched) {
    // A missing folder and a file in a folder's place give different errors, and a filter of zero
    // is refused even for a folder that exists.
    struct Case {
        std::string path;
        DWORD filter;
        DWORD error;
    } cases[] = {
        {dir / "missing", FILE_NOTIFY_CHANGE_FILE_NAME, ERROR_FILE_NOT_FOUND},
        {dir.Write("file.txt", "x"), FILE_NOTIFY_CHANGE_FILE_NAME, ERROR_PATH_NOT_FOUND},
        {dir.Root(), 0, ERROR_INVALID_PARAMETER},
        {"", FILE_NOTIFY_CHANGE_FILE_NAME, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindFirstChangeNotificationA(c.path.c_str(), FALSE, c.filter), INVALID_HANDLE_VALUE)
            << c.path;
        // Read right after the failed call, before another call can replace the error.
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
}

}  // namespace
