#include "skin/forms/glow.h"

#include <algorithm>

#include "framework/graphics/graphics.h"
#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "platform/win/messages.h"
#include "platform/win/winuser.h"
#include "skin/core/colour_maths.h"
#include "skin/core/consts.h"
#include "skin/core/skin_look.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/mask_paint.h"

namespace skin {

std::vector<std::unique_ptr<TmvGlowEffect>>& GlowList() {
    static auto* list = new std::vector<std::unique_ptr<TmvGlowEffect>>;
    return *list;
}

namespace {

// The blend given to UpdateLayeredWindow: source over, per-pixel source alpha, constant alpha 255.
win::BLENDFUNCTION GlowBlend() {
    win::BLENDFUNCTION b;
    b.BlendOp = win::AC_SRC_OVER;
    b.BlendFlags = 0;
    b.SourceConstantAlpha = 255;
    b.AlphaFormat = win::AC_SRC_ALPHA;
    return b;
}

int GlowWidth(const win::RECT& r) {
    return r.right - r.left;
}
int GlowHeight(const win::RECT& r) {
    return r.bottom - r.top;
}

// Hidden glow windows kept for the next glows. A glow comes and goes with every hover: making and
// destroying its layered window each time (here and on the display server) costs more than its
// picture. A kept window has its own window procedure back; it keeps the styles and the picture of
// the glow it showed, so that a later glow of the same size and skin only places and shows it.
struct SpareWindow {
    std::unique_ptr<fw::TForm> Window;
    bool Topmost = false;
    std::uint64_t Picture = 0;  // the kept picture the window holds (KeptPicture::Serial), 0 none known
};
constexpr std::size_t kSpareWindows = 2;

std::vector<SpareWindow>& SpareWindows() {
    static auto* spares = new std::vector<SpareWindow>;
    return *spares;
}

// Keeps a glow's window, hidden, for a later glow; false when it is not wanted (enough are kept,
// or the program ends).
bool KeepSpare(std::unique_ptr<fw::TForm>& window, std::uint64_t picture) {
    if (SpareWindows().size() >= kSpareWindows || fw::Application == nullptr || fw::Application->Terminated())
        return false;
    win::SetWindowPos(
        window->Handle(), nullptr, 0, 0, 0, 0,
        win::SWP_HIDEWINDOW | win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE);
    const bool topmost = window->FormStyle() == fw::fsStayOnTop;
    SpareWindows().push_back(SpareWindow{std::move(window), topmost, picture});
    return true;
}

// A kept window of the same kind (topmost or not), or null; Picture := the kept picture it holds.
std::unique_ptr<fw::TForm> TakeSpare(bool topmost, std::uint64_t& picture) {
    picture = 0;
    auto& spares = SpareWindows();
    for (auto it = spares.begin(); it != spares.end(); ++it) {
        if (it->Topmost != topmost) continue;
        std::unique_ptr<fw::TForm> window = std::move(it->Window);
        picture = it->Picture;
        spares.erase(it);
        if (window->HandleAllocated()) return window;
        picture = 0;
        return nullptr;
    }
    return nullptr;
}

// Glow pictures as last shown, ready for the layered window: the glows of a form's controls of one
// size are one picture, made once per skin (a picture of an earlier skin is never matched again).
struct KeptPicture {
    const TsSkinManager* Manager = nullptr;
    std::uint64_t SkinVersion = 0;
    int Mask = -1;
    int Width = 0, Height = 0;                             // the whole glow
    int Left = 0, Top = 0, PartWidth = 0, PartHeight = 0;  // the part shown
    std::unique_ptr<fw::TBitmap> Bitmap;
    std::uint64_t Serial = 0;  // never the same for two pictures made
    bool Same(const KeptPicture& o) const {
        return Manager == o.Manager && SkinVersion == o.SkinVersion && Mask == o.Mask && Width == o.Width &&
               Height == o.Height && Left == o.Left && Top == o.Top && PartWidth == o.PartWidth &&
               PartHeight == o.PartHeight;
    }
};
constexpr std::size_t kKeptPictures = 4;

std::vector<KeptPicture>& KeptPictures() {
    static auto* pictures = new std::vector<KeptPicture>;
    return *pictures;
}

std::uint64_t NewPictureSerial() {
    static std::uint64_t serial = 0;
    return ++serial;
}

// The index of a section's glow image, found for a state of a manager's images (SkinVersion): a
// button shows its glow at every hover, and finding the image walks the section's parents by name.
int GlowMaskOf(TsSkinManager* Manager, const std::string& Section, const std::string& GlowName) {
    struct Found {
        const TsSkinManager* Manager = nullptr;
        std::uint64_t Version = 0;
        std::string Section, GlowName;
        int Index = -1;
    };
    static auto* found = new Found;
    const std::uint64_t version = LookOf(Manager)->SkinVersion();
    if (found->Manager != Manager || found->Version != version || found->Section != Section ||
        found->GlowName != GlowName) {
        TsSkinArrays* skin = SkinOf(Manager);
        *found = Found{Manager, version, Section, GlowName,
                       skin->GetMaskIndex(skin->GetSkinIndex(Section), Section, GlowName + "0")};
    }
    return found->Index;
}

// The top-level windows that shown glows lie above (or above a window inside them), each watched
// for moves while a glow lies there: a glow follows its form whoever moves the form, also a form
// without a provider, which nothing else of the library hears of. The watch takes over the
// window's procedure, passes every message on first and gives the procedure back (or, when another
// took it over since, steps aside as a pass-through) once no glow lies above the window.
struct GlowMoveWatch {
    win::HWND Root = nullptr;
    win::WNDPROC Proc;
    win::WNDPROC Previous;
};

std::vector<GlowMoveWatch>& GlowMoveWatches() {
    static auto* watches = new std::vector<GlowMoveWatch>;
    return *watches;
}

win::HWND GlowRootOf(win::HWND Wnd) {
    const win::HWND root = win::GetAncestor(Wnd, win::GA_ROOT);
    return root != nullptr ? root : Wnd;
}

void EndGlowMoveWatch(std::size_t Index, bool GiveBack) {
    const GlowMoveWatch w = GlowMoveWatches()[Index];
    GlowMoveWatches().erase(GlowMoveWatches().begin() + static_cast<std::ptrdiff_t>(Index));
    if (GiveBack && win::IsWindow(w.Root) && win::GetWindowProc(w.Root) == w.Proc)
        win::SetWindowProc(w.Root, w.Previous);
    win::RetireWndProc(w.Proc, w.Previous);
}

win::LRESULT GlowMoveWatchProc(win::HWND Wnd, win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
    auto& watches = GlowMoveWatches();
    const auto it =
        std::find_if(watches.begin(), watches.end(), [&](const GlowMoveWatch& w) { return w.Root == Wnd; });
    const win::WNDPROC previous = it != watches.end() ? it->Previous : win::WNDPROC(nullptr);
    const win::LRESULT result = previous ? win::CallWindowProc(previous, Wnd, Msg, WParam, LParam)
                                         : win::DefWindowProc(Wnd, Msg, WParam, LParam);
    if ((Msg == win::WM_MOVE || Msg == win::WM_WINDOWPOSCHANGED) && win::IsWindow(Wnd)) GlowsFollow(Wnd);
    if (Msg == win::WM_NCDESTROY) {
        const auto gone = std::find_if(watches.begin(), watches.end(),
                                       [&](const GlowMoveWatch& w) { return w.Root == Wnd; });
        if (gone != watches.end()) EndGlowMoveWatch(static_cast<std::size_t>(gone - watches.begin()), false);
    }
    return result;
}

void WatchGlowRoot(win::HWND Wnd) {
    if (Wnd == nullptr || !win::IsWindow(Wnd)) return;
    const win::HWND root = GlowRootOf(Wnd);
    auto& watches = GlowMoveWatches();
    if (std::any_of(watches.begin(), watches.end(), [&](const GlowMoveWatch& w) { return w.Root == root; }))
        return;
    GlowMoveWatch w;
    w.Root = root;
    w.Previous = win::GetWindowProc(root);
    w.Proc = win::MakeWndProc(&GlowMoveWatchProc);
    watches.push_back(w);
    win::SetWindowProc(root, w.Proc);
}

// Ends the watches of the windows no shown glow lies above any more.
void EndIdleGlowMoveWatches() {
    for (std::size_t i = GlowMoveWatches().size(); i-- > 0;) {
        const win::HWND root = GlowMoveWatches()[i].Root;
        const bool used = std::any_of(GlowList().begin(), GlowList().end(), [&](const auto& g) {
            return g != nullptr && g->GlowWindow != nullptr && g->Over != nullptr && win::IsWindow(g->Over) &&
                   GlowRootOf(g->Over) == root;
        });
        if (!used) EndGlowMoveWatch(i, true);
    }
}

}  // namespace

TmvGlowEffect::~TmvGlowEffect() {
    if (GlowWindow == nullptr) return;
    std::unique_ptr<fw::TForm> window = std::move(GlowWindow);
    window->WindowProc = SavedGlowProc;
    if ((GlowManager != nullptr && LookOf(GlowManager)->ManagerHasState(fw::csDestroying)) ||
        !window->HandleAllocated())
        window.reset();
    else if (!KeepSpare(window, shownPicture_))
        window.release()->Release();  // freed by the message loop: safe inside a message of its own window
}

void TmvGlowEffect::CreateAlphaBmp(int Width, int Height) {
    GlowImage = CreateBmp32(Width, Height);
    FillDC(GlowImage->Canvas()->Handle(), win::RECT{0, 0, Width, Height}, 0);
    if (GlowMask < 0 || GlowManager == nullptr || !SkinOf(GlowManager)->IsValidImgIndex(GlowMask)) return;
    TsMaskData mask = *SkinOf(GlowManager)->MaskAt(GlowMask);
    mask.DrawMode = static_cast<std::int16_t>(mask.DrawMode & ~dmCentre);  // the centre stays empty
    DrawSkinRect(GlowImage.get(), win::RECT{0, 0, Width, Height}, false, EmptyCI, mask, 0, false);
}

void TmvGlowEffect::NewWndProc(fw::TMessage& Message) {
    if (Message.Msg == win::WM_NCHITTEST) {
        Message.Result = win::HTTRANSPARENT;  // the mouse acts on whatever lies below
        return;
    }
    SavedGlowProc(Message);
}

void TmvGlowEffect::Show(const win::RECT& R1, const win::RECT& R2, int /*Alpha*/, win::HWND Wnd) {
    if (GlowWindow != nullptr || GlowManager == nullptr) return;
    if (GlowWidth(R2) <= 0 || GlowHeight(R2) <= 0) return;  // nothing of the rectangle is visible
    const int ml = SkinOf(GlowManager)->MaskWidthLeft(GlowMask),
              mt = SkinOf(GlowManager)->MaskWidthTop(GlowMask);
    const int mr = SkinOf(GlowManager)->MaskWidthRight(GlowMask),
              mb = SkinOf(GlowManager)->MaskWidthBottom(GlowMask);
    const int m = EdgeMargin;

    int w = GlowWidth(R1) + ml + mr - 2 * m;
    int h = GlowHeight(R1) + mt + mb - 2 * m;
    if (w <= 0 || h <= 0) return;
    const int wholeW = w, wholeH = h;

    // A partly hidden rectangle: only the glow around its visible part is shown.
    int dl = 0, dt = 0;
    if (GlowWidth(R2) != GlowWidth(R1) || GlowHeight(R2) != GlowHeight(R1)) {
        const int w2 = GlowWidth(R2), h2 = GlowHeight(R2);
        dl = R2.left != 0 ? ml + R2.left - m : 0;
        dt = R2.top != 0 ? mt + R2.top - m : 0;
        int dr = 0, db = 0;
        if (GlowWidth(R1) != R2.right) dr = dl != 0 ? w - dl - w2 : GlowWidth(R1) + mr - w2 - m;
        if (GlowHeight(R1) != R2.bottom) db = dt != 0 ? h - dt - h2 : GlowHeight(R1) + mb - h2 - m;
        w -= dl + dr;
        h -= dt + db;
        if (w <= 0 || h <= 0) return;
    }

    // The picture: kept from an earlier glow of the same size and skin, or made (and kept).
    KeptPicture wanted;
    wanted.Manager = GlowManager;
    wanted.SkinVersion = LookOf(GlowManager)->SkinVersion();
    wanted.Mask = GlowMask;
    wanted.Width = wholeW;
    wanted.Height = wholeH;
    wanted.Left = dl;
    wanted.Top = dt;
    wanted.PartWidth = w;
    wanted.PartHeight = h;
    auto& kept = KeptPictures();
    auto found = std::find_if(kept.begin(), kept.end(), [&](const KeptPicture& k) { return k.Same(wanted); });
    if (found == kept.end()) {
        CreateAlphaBmp(wholeW, wholeH);
        if (dl != 0 || dt != 0) {
            std::unique_ptr<fw::TBitmap> part(CreateBmp32(w, h));
            win::BitBlt(part->Canvas()->Handle(), 0, 0, w, h, GlowImage->Canvas()->Handle(), dl, dt,
                        win::SRCCOPY);
            GlowImage = std::move(part);
        }
        PremultiplyAlpha(GlowImage.get());  // the skin's straight alpha, as the layered window takes it
        if (kept.size() >= kKeptPictures) kept.erase(kept.begin());
        wanted.Bitmap = std::move(GlowImage);
        wanted.Serial = NewPictureSerial();
        kept.push_back(std::move(wanted));
        found = kept.end() - 1;
    }
    fw::TBitmap* picture = found->Bitmap.get();
    const std::uint64_t pictureSerial = found->Serial;

    // A rectangle whose visible part leaves no width or height gets no window.
    const bool topmost =
        Wnd != nullptr &&
        (static_cast<win::DWORD>(win::GetWindowLong(Wnd, win::GWL_EXSTYLE)) & win::WS_EX_TOPMOST) != 0;
    std::uint64_t held = 0;  // the picture the window holds already
    GlowWindow = TakeSpare(topmost, held);
    if (GlowWindow != nullptr) {
        SavedGlowProc = GlowWindow->WindowProc;
        GlowWindow->WindowProc = fw::TWndMethod(this, &TmvGlowEffect::NewWndProc);
    } else {
        GlowWindow = std::make_unique<fw::TForm>(nullptr);
        GlowWindow->SetTag(-98);
        SavedGlowProc = GlowWindow->WindowProc;
        GlowWindow->WindowProc = fw::TWndMethod(this, &TmvGlowEffect::NewWndProc);
        GlowWindow->SetControlStyle(GlowWindow->ControlStyle() & ~fw::csCaptureMouse);
        GlowWindow->SetBorderStyle(fw::bsNone);
        GlowWindow->SetVisible(false);
        GlowWindow->SetBounds(GlowWindow->Left(), GlowWindow->Top(), w, h);
        if (topmost) GlowWindow->SetFormStyle(fw::fsStayOnTop);
    }

    win::HWND insertAfter = Wnd;
    if (topmost) {
        insertAfter = win::HWND_TOPMOST;
    } else if (Wnd != nullptr) {
        if (win::HWND above = win::GetWindow(Wnd, win::GW_HWNDPREV)) insertAfter = above;
    }
    win::HWND glow = GlowWindow->Handle();
    // A kept window has its styles from the glow it showed before.
    const auto ex = static_cast<win::DWORD>(win::GetWindowLong(glow, win::GWL_EXSTYLE));
    const win::DWORD glowEx =
        ex | win::WS_EX_LAYERED | win::WS_EX_NOACTIVATE | win::WS_EX_TRANSPARENT | win::WS_EX_TOOLWINDOW;
    if (glowEx != ex) win::SetWindowLong(glow, win::GWL_EXSTYLE, static_cast<long>(glowEx));

    // The picture goes onto the window while it is hidden (sized to the picture), unless the window
    // holds it already: a kept window that showed a glow of the same size and skin.
    win::RECT now{};
    win::GetWindowRect(glow, &now);
    if (held != pictureSerial || GlowWidth(now) != w || GlowHeight(now) != h) {
        win::HDC screen = win::GetDC(nullptr);
        win::SIZE size{w, h};
        win::POINT source{0, 0};
        win::BLENDFUNCTION blend = GlowBlend();
        const bool given = win::UpdateLayeredWindow(glow, screen, nullptr, &size, picture->Canvas()->Handle(),
                                                    &source, 0, &blend, win::ULW_ALPHA) != win::FALSE;
        win::ReleaseDC(nullptr, screen);
        shownPicture_ = given ? pictureSerial : 0;
    } else {
        shownPicture_ = pictureSerial;
    }
    Over = Wnd;
    if (Wnd != nullptr) {
        win::RECT at{};
        win::GetWindowRect(Wnd, &at);
        OverAt = win::POINT{at.left, at.top};
        WatchGlowRoot(Wnd);
    }
    // Placed and shown in one step.
    win::SetWindowPos(glow, insertAfter, R1.left + m + dl - ml, R1.top + m + dt - mt, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOACTIVATE | win::SWP_NOOWNERZORDER |
                          win::SWP_NOSENDCHANGING | win::SWP_SHOWWINDOW);
    // Showing it asked for a paint (frame and client) that would draw nowhere: a window given its
    // pixels by UpdateLayeredWindow shows those alone. Without the picture the form paints as usual.
    if (shownPicture_ != 0)
        win::RedrawWindow(glow, nullptr, nullptr,
                          win::RDW_VALIDATE | win::RDW_NOFRAME | win::RDW_NOERASE | win::RDW_NOCHILDREN);
}

int ShowGlow(const win::RECT& R1, const win::RECT& R2, const std::string& SkinSection,
             const std::string& GlowName, int Margin, int Alpha, win::HWND Wnd, TsSkinManager* SkinManager) {
    if (!mvLayered()) return -1;
    TsSkinManager* manager = ManagerOrDefault(SkinManager);
    TsSkinArrays* skin = SkinOf(manager);
    if (manager == nullptr) return -1;
    auto effect = std::make_unique<TmvGlowEffect>();
    effect->GlowManager = manager;
    effect->GlowMask = GlowMaskOf(manager, SkinSection, GlowName);
    if (effect->GlowMask < 0 || !skin->IsValidImgIndex(effect->GlowMask)) return -1;
    const int index = static_cast<int>(GlowList().size());
    effect->EdgeMargin = Margin;
    TmvGlowEffect* shown = effect.get();
    GlowList().push_back(std::move(effect));
    shown->Show(R1, R2, Alpha, Wnd);
    if (shown->GlowWindow == nullptr) {
        // Nothing of the rectangle is visible: no glow.
        GlowList().pop_back();
        return -1;
    }
    return index;
}

void HideGlow(int Index) {
    if (Index < 0 || Index >= static_cast<int>(GlowList().size())) return;
    GlowList()[static_cast<std::size_t>(Index)].reset();
    EndIdleGlowMoveWatches();
}

void ClearGlows() {
    // Moved out first: a glow's destructor never sees a half-cleared list.
    std::vector<std::unique_ptr<TmvGlowEffect>> glows;
    glows.swap(GlowList());
    glows.clear();
    EndIdleGlowMoveWatches();
}

void GlowsFollow(win::HWND Moved) {
    if (Moved == nullptr) return;
    // By index: moving a window sends messages, and whatever answers them may show or clear glows.
    for (std::size_t i = 0; i < GlowList().size(); ++i) {
        TmvGlowEffect* g = GlowList()[i].get();
        if (g == nullptr || g->GlowWindow == nullptr || g->Over == nullptr || !win::IsWindow(g->Over))
            continue;
        if (g->Over != Moved && win::GetAncestor(g->Over, win::GA_ROOT) != Moved) continue;
        win::RECT at{};
        win::GetWindowRect(g->Over, &at);
        const int dx = at.left - g->OverAt.x, dy = at.top - g->OverAt.y;
        if (dx == 0 && dy == 0) continue;
        g->OverAt = win::POINT{at.left, at.top};
        win::HWND glow = g->GlowWindow->Handle();
        win::RECT r{};
        win::GetWindowRect(glow, &r);
        win::SetWindowPos(glow, nullptr, r.left + dx, r.top + dy, 0, 0,
                          win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE | win::SWP_NOOWNERZORDER);
    }
}

void FreeSpareGlows() {
    std::vector<SpareWindow> spares;
    spares.swap(SpareWindows());
    spares.clear();
    KeptPictures().clear();
}

}  // namespace skin
