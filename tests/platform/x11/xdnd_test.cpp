// Files dragged from another X client onto our windows (XDND): the window that accepts files gets
// WM_DROPFILES with the local paths, the source hears whether the drop was taken.
#include <string>
#include <vector>

#include "platform/win/dragdrop.h"
#include "tests/support/x11_fixture.h"
#include "tests/support/xdnd_source.h"

namespace {

using namespace win;
using namespace qorvel::x11test;

// Plays both ends of a file drag: a simulated source client and real windows of this process.
// DropProc turns each WM_DROPFILES into a Dropped record in g_drops, the one channel from the
// window procedure back to the tests, so SetUp empties it first. A test makes a window with
// Create, gets its X id from Shown, then steps the source inside the pump loop, because source and
// window take turns on one thread. It then compares what the source was told with what the window
// received.
struct Dropped {
    HWND window = nullptr;
    std::vector<std::string> files;
    POINT point{};
};
std::vector<Dropped> g_drops;

LRESULT DropProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DROPFILES) {
        HDROP drop = reinterpret_cast<HDROP>(wp);
        Dropped d;
        d.window = h;
        // Index 0xFFFFFFFF asks for the number of files instead of a name.
        UINT n = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            // With a null buffer the call returns the length without the terminator. The size() +
            // 1 in the next call makes room for that terminator, which lands on the string's own
            // closing zero.
            std::string name(DragQueryFile(drop, i, nullptr, 0), '\0');
            DragQueryFile(drop, i, name.data(), static_cast<UINT>(name.size() + 1));
            d.files.push_back(name);
        }
        DragQueryPoint(drop, &d.point);
        // Releases the drop handle, so names and point must be read before this. The first test
        // checks through PendingDrops that none stays behind.
        DragFinish(drop);
        g_drops.push_back(d);
        return 0;
    }
    return DefWindowProc(h, msg, wp, lp);
}

class XdndTest : public OnScreenTest {
protected:
    void SetUp() override {
        OnScreenTest::SetUp();
        if (SetUpStopped()) return;
        g_drops.clear();
        // Each test registers the same class name in one process, and registering a name twice
        // fails. The first time there is nothing to remove, so the result is ignored.
        UnregisterClass("QorvelDropTest", nullptr);
        WNDCLASSEX wc;
        wc.lpfnWndProc = WNDPROC(&DropProc);
        wc.lpszClassName = "QorvelDropTest";
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        ASSERT_NE(RegisterClassEx(&wc), 0);
    }
    void TearDown() override {
        // Handles stay listed after a test destroys its window itself, hence the IsWindow check.
        for (HWND h : windows_)
            if (IsWindow(h)) DestroyWindow(h);
        OnScreenTest::TearDown();
    }
    HWND Create(RECT r, bool accept) {
        HWND h =
            CreateWindowEx(0, "QorvelDropTest", "drop here", WS_OVERLAPPEDWINDOW | WS_VISIBLE, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
        windows_.push_back(h);
        DragAcceptFiles(h, accept ? TRUE : FALSE);
        return h;
    }
    // Returns the X window id, or 0 if none appeared in time. The checks are EXPECT because ASSERT
    // cannot be used in a function that returns a value; callers assert on the id.
    Window Shown(HWND h) {
        Window id = 0;
        EXPECT_TRUE(PumpUntil([&] { return (id = x11::XWindowOf(h)) != 0; }));
        EXPECT_TRUE(PumpUntilScreenShows(h)) << "the window did not reach the screen";
        return id;
    }

    std::vector<HWND> windows_;
};

// The source's list as a file manager writes it: CRLF lines, percent-encoded names, a comment and
// a link that is not a local file (both left out).
const char* kUris =
    "# dragged from the file manager\r\n"
    "file:///tmp/plain.txt\r\n"
    "file://localhost/tmp/with%20space/%D0%BE%D1%82%D1%87%D1%91%D1%82.csv\r\n"
    "https://example.invalid/remote.txt\r\n";

TEST_F(XdndTest, FilesDroppedByAnotherClientArriveAsDropFiles) {
    struct Case {
        const char* name;
        bool accepts;
        bool typeList;
    } cases[] = {{"types in the message", true, false},
                 {"types in XdndTypeList", true, true},
                 {"window that takes no files", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_drops.clear();
        HWND h = Create(RECT{100, 80, 400, 300}, c.accepts);
        Window id = Shown(h);
        ASSERT_NE(id, 0u);
        qorvel::test::XdndSource source;
        ASSERT_TRUE(source.Ok());
        // Expected for the refusing window too: it still announces the protocol, and its refusal
        // shows in the status reply.
        EXPECT_EQ(source.TargetVersion(id), 5);
        // The source works in screen coordinates and the drop reports client ones, so client point
        // (50, 40) is converted here and must come back unchanged below.
        POINT at{0, 0};
        ClientToScreen(h, &at);
        at.x += 50;
        at.y += 40;
        source.EnterAndMove(id, at.x, at.y, kUris, c.typeList);
        ASSERT_TRUE(PumpUntil([&] {
            source.Step();
            return source.statusSeen;
        }));
        EXPECT_EQ(source.accepted, c.accepts);
        // Sent even after a refusal, since the window must still answer a drop with a finished
        // message.
        source.Drop();
        ASSERT_TRUE(PumpUntil([&] {
            source.Step();
            return source.finishedSeen;
        }));
        EXPECT_EQ(source.dropAccepted, c.accepts);
        PumpOnce();
        if (c.accepts) {
            ASSERT_EQ(g_drops.size(), 1u);
            EXPECT_EQ(g_drops[0].window, h);
            EXPECT_EQ(g_drops[0].files,
                      (std::vector<std::string>{"/tmp/plain.txt", "/tmp/with space/отчёт.csv"}));
            EXPECT_EQ(g_drops[0].point.x, 50);
            EXPECT_EQ(g_drops[0].point.y, 40);
            EXPECT_EQ(source.requests, 1);
        } else {
            EXPECT_TRUE(g_drops.empty());
            EXPECT_EQ(source.requests, 0) << "a refused drop does not fetch the data";
        }
        EXPECT_EQ(PendingDrops(), 0u);
        DestroyWindow(h);
    }
}

// A drag that leaves again drops nothing, and the next drag over the window still works.
TEST_F(XdndTest, LeavingDropsNothing) {
    HWND h = Create(RECT{100, 80, 400, 300}, true);
    Window id = Shown(h);
    ASSERT_NE(id, 0u);
    qorvel::test::XdndSource source;
    ASSERT_TRUE(source.Ok());
    // Screen point (200, 200) lies inside the window, which spans 100 to 400 across and 80 to 300
    // down.
    source.EnterAndMove(id, 200, 200, "file:///tmp/a\r\n");
    ASSERT_TRUE(PumpUntil([&] {
        source.Step();
        return source.statusSeen;
    }));
    EXPECT_TRUE(source.accepted);
    source.Leave();
    // The window answers the next drag only after it has handled the leave before it.
    source.EnterAndMove(id, 200, 200, "file:///tmp/b\r\n");
    ASSERT_TRUE(PumpUntil([&] {
        source.Step();
        return source.statusSeen;
    }));
    PumpOnce();  // dispatches what the leave would have posted
    EXPECT_TRUE(g_drops.empty());
    EXPECT_EQ(source.requests, 0);
    source.Drop();
    // Waits for the record as well as the reply, as the two need not arrive in the same pump.
    ASSERT_TRUE(PumpUntil([&] {
        source.Step();
        return source.finishedSeen && !g_drops.empty();
    }));
    EXPECT_EQ(g_drops[0].files, std::vector<std::string>{"/tmp/b"});
}

}  // namespace
