// Window procedures as values: identity, subclass chains saved and restored in every order, bound
// procedures that outlive their objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>

#include "tests/support/win_support.h"

using namespace win;

namespace {

constexpr UINT kAsk = WM_USER + 1;

// The base procedure answers kAsk with "B"; each subclass layer appends its letter.
LRESULT BaseProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == kAsk) {
        reinterpret_cast<std::string*>(l)->append("B");
        return 1;
    }
    return DefWindowProc(h, m, w, l);
}

struct Layer {
    char letter;
    WNDPROC previous;
    WNDPROC mine;
    int calls = 0;
};

class Subclass : public qorvel::test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        RegisterTestClass("ProcWnd", BaseProc);
        hwnd = CreateWindowEx(0, "ProcWnd", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(hwnd);
    }
    // Installs a layer the way callers do: save the old procedure through GWLP_WNDPROC.
    void Install(Layer& layer) {
        Layer* l = &layer;
        layer.mine = MakeWndProc([l](HWND h, UINT m, WPARAM w, LPARAM lp) {
            ++l->calls;
            if (m == kAsk) reinterpret_cast<std::string*>(lp)->push_back(l->letter);
            return CallWindowProc(l->previous, h, m, w, lp);
        });
        layer.previous = WNDPROC(SetWindowLongPtr(hwnd, GWLP_WNDPROC, static_cast<LONG_PTR>(layer.mine)));
    }
    // Removes a layer: restore when it is on top, otherwise retire it to a pass-through.
    void Remove(Layer& layer) {
        if (GetWindowProc(hwnd) == layer.mine) SetWindowProc(hwnd, layer.previous);
        RetireWndProc(layer.mine, layer.previous);
    }
    std::string Ask() {
        std::string s;
        SendMessage(hwnd, kAsk, 0, reinterpret_cast<LPARAM>(&s));
        return s;
    }
    HWND hwnd = nullptr;
};

TEST_F(Subclass, PlainFunctionsKeepOneIdentity) {
    WNDPROC a = BaseProc;
    WNDPROC b(BaseProc);
    EXPECT_TRUE(a == b);
    EXPECT_NE(a.Id(), 0u);
    EXPECT_TRUE(WNDPROC(static_cast<LONG_PTR>(a)) == a);
    // The value survives a trip through the 32-bit GetWindowLong.
    EXPECT_TRUE(
        WNDPROC(static_cast<LONG_PTR>(static_cast<std::uint32_t>(GetWindowLong(hwnd, GWL_WNDPROC)))) == a);
    WNDPROC bound1 = MakeWndProc([](HWND, UINT, WPARAM, LPARAM) { return LRESULT{0}; });
    WNDPROC bound2 = MakeWndProc([](HWND, UINT, WPARAM, LPARAM) { return LRESULT{0}; });
    EXPECT_FALSE(bound1 == bound2);
    RetireWndProc(bound1, nullptr);
    RetireWndProc(bound2, nullptr);
}

TEST_F(Subclass, ChainsRemovedInEveryOrderKeepWorking) {
    // Three layers on top of the base, removed in all six orders.
    std::vector<int> order = {0, 1, 2};
    do {
        SetWindowProc(hwnd, BaseProc);
        Layer layers[3] = {{'1', {}, {}}, {'2', {}, {}}, {'3', {}, {}}};
        for (auto& l : layers) Install(l);
        EXPECT_EQ(Ask(), "321B");
        std::string remaining = "321";
        for (int i : order) {
            Remove(layers[i]);
            remaining.erase(remaining.find(layers[i].letter), 1);
            EXPECT_EQ(Ask(), remaining + "B") << "order " << order[0] << order[1] << order[2];
        }
        // All gone: the base procedure is back in charge.
        EXPECT_EQ(Ask(), "B");
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(Subclass, ProcedureOfADestroyedObjectPassesThrough) {
    struct Hooker {
        WNDPROC mine, previous;
        std::shared_ptr<int> alive = std::make_shared<int>(1);
    };
    auto obj = std::make_unique<Hooker>();
    Hooker* raw = obj.get();
    obj->mine = MakeWndProc([raw](HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == kAsk) reinterpret_cast<std::string*>(l)->append("H");
        return CallWindowProc(raw->previous, h, m, w, l);
    });
    obj->previous = SetWindowProc(hwnd, obj->mine);
    Layer top{'T', {}, {}};
    Install(top);  // someone subclasses on top of the object
    EXPECT_EQ(Ask(), "THB");
    // The object goes away while not on top: its procedure stays in the chain as a pass-through.
    RetireWndProc(obj->mine, obj->previous);
    obj.reset();
    EXPECT_EQ(Ask(), "TB");
    Remove(top);
    EXPECT_EQ(Ask(), "B");
}

TEST_F(Subclass, RetiringWhileRunningDefersTheRelease) {
    // A procedure that retires itself in the middle of a call still finishes the call safely.
    struct Self {
        WNDPROC mine, previous;
        std::string tag = "S";
    };
    auto* self = new Self;
    self->mine = MakeWndProc([self](HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == kAsk) {
            SetWindowProc(h, self->previous);
            RetireWndProc(self->mine, self->previous);
            LRESULT r = CallWindowProc(self->previous, h, m, w, l);
            reinterpret_cast<std::string*>(l)->append(self->tag);  // captured state still valid here
            return r;
        }
        return CallWindowProc(self->previous, h, m, w, l);
    });
    self->previous = SetWindowProc(hwnd, self->mine);
    EXPECT_EQ(Ask(), "BS");
    EXPECT_EQ(Ask(), "B");
    delete self;
}

TEST_F(Subclass, RetiredLoopsEndAtTheDefaultProcedure) {
    WNDPROC a = MakeWndProc([](HWND, UINT, WPARAM, LPARAM) { return LRESULT{5}; });
    WNDPROC b = MakeWndProc([](HWND, UINT, WPARAM, LPARAM) { return LRESULT{6}; });
    RetireWndProc(a, b);
    RetireWndProc(b, a);
    SetWindowProc(hwnd, a);
    EXPECT_EQ(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0), 0);  // no hang, no crash
    EXPECT_EQ(CallWindowProc(WNDPROC(static_cast<LONG_PTR>(0x7FFFFFF)), hwnd, WM_GETTEXTLENGTH, 0, 0), 0);
    SetWindowProc(hwnd, BaseProc);
}

}  // namespace
