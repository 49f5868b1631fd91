// Small routines over the control tree, and the painting of graphic children and of whole
// control trees into bitmaps.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/rtl/free_watch.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/sysutils.h"
#include "framework/rtl/typinfo.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/panels.h"
#include "framework/vcl/stdctrls.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/optional_entries.h"
#include "platform/win/messages.h"
#include "platform/win/winuser.h"
#include "skin/core/bg_request.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/dc_fills.h"
#include "skin/core/messages.h"
#include "skin/core/vcl_utils.h"

namespace skin {

const std::array<unsigned, 3> AlignToInt{win::DT_LEFT, win::DT_RIGHT, win::DT_CENTER};
win::HMODULE uxthemeLib = nullptr;
TSetWindowTheme Mv_SetWindowTheme = nullptr;

namespace {

fw::TWinControl* AsWindowedControl(fw::TControl* c) {
    return c != nullptr && c->Is<fw::TWinControl>() ? static_cast<fw::TWinControl*>(c) : nullptr;
}

bool IsPanel(const fw::TControl* c) {
    return c->InheritsFrom("TPanel") || c->InheritsFrom("TCustomPanel");
}

// Clears a flag on every way out of a scope.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
};

// Restores a device context's saved state on every way out of a scope.
class DCStateGuard {
public:
    explicit DCStateGuard(win::HDC dc) : dc_(dc), level_(win::SaveDC(dc)) {}
    ~DCStateGuard() { win::RestoreDC(dc_, level_); }
    DCStateGuard(const DCStateGuard&) = delete;
    DCStateGuard& operator=(const DCStateGuard&) = delete;

private:
    win::HDC dc_;
    int level_;
};

// A graphic child that PaintControls paints.
bool Qualifies(fw::TControl* c, win::HDC dc, const win::POINT& offset) {
    if (c == nullptr || AsWindowedControl(c) != nullptr) return false;
    const bool designing = c->HasState(fw::csDesigning);
    if (!c->Visible() && !designing) return false;
    if (c->Width() < 1 || c->Height() < 1) return false;
    if ((c->ControlStyle() & fw::csNoDesignVisible) != 0 || c->HasState(fw::csDestroying)) return false;
    // Tool buttons are painted by their tool bar, except separators and dividers.
    if (c->InheritsFrom("TToolButton")) {
        const std::string style =
            fw::IsPublishedProp(c, "Style") && fw::PropType(c, "Style") == fw::TTypeKind::tkEnumeration
                ? fw::GetEnumProp(c, "Style")
                : "";
        if (style != "tbsSeparator" && style != "tbsDivider") return false;
    }
    win::RECT r = c->BoundsRect();
    win::OffsetRect(&r, offset.x, offset.y);
    return win::RectVisible(dc, &r) != 0;
}

// What lies behind a child: an opaque child its own colour; otherwise the owner's background.
void PreFill(win::HDC mem, fw::TControl* c, const TmvBGInfo& bg) {
    const win::RECT r = c->BoundsRect();
    if ((c->ControlStyle() & fw::csOpaque) != 0) {
        FillDC(mem, r, GetControlColor(c));
    } else if (bg.AnswerKind == btCache && bg.Bmp != nullptr) {
        win::BitBlt(mem, r.left, r.top, c->Width(), c->Height(), bg.Bmp->Canvas()->Handle(),
                    c->Left() + bg.Offset.x, c->Top() + bg.Offset.y, win::SRCCOPY);
    } else {
        FillDC(mem, r, static_cast<fw::TColor>(bg.Color));
    }
}

// The child's OnPaint may delete it, or the owner (its form): `childGone` and `ownerGone` say so.
void PaintChild(win::HDC mem, fw::TWinControl* owner, fw::TControl* c, const fw::TFreeWatch& childGone,
                const fw::TFreeWatch& ownerGone) {
    DCStateGuard state(mem);
    win::OffsetViewportOrgEx(mem, c->Left(), c->Top(), nullptr);
    win::IntersectClipRect(mem, 0, 0, c->Width(), c->Height());
    const bool paintCopy =
        (owner->ControlState() & fw::csPaintCopy) != 0 && (c->ControlState() & fw::csPaintCopy) == 0;
    if (paintCopy) c->SetControlState(c->ControlState() | fw::csPaintCopy);
    try {
        c->Perform(win::WM_PAINT, reinterpret_cast<win::WPARAM>(mem), 0);
    } catch (...) {
        // A child that fails to paint leaves its area as pre-filled; the others still paint.
    }
    if (paintCopy && !childGone.Freed() && !ownerGone.Freed())
        c->SetControlState(c->ControlState() & ~fw::csPaintCopy);
}

}  // namespace

void VclUtilsStartup() {
    uxthemeLib = win::LoadLibraryA("UXTHEME");
    Mv_SetWindowTheme =
        uxthemeLib != nullptr
            ? reinterpret_cast<TSetWindowTheme>(win::GetProcAddress(uxthemeLib, "SetWindowTheme"))
            : nullptr;
}

void VclUtilsShutdown() {
    Mv_SetWindowTheme = nullptr;
    if (uxthemeLib != nullptr) win::FreeLibrary(uxthemeLib);
    uxthemeLib = nullptr;
}

fw::TCustomForm* GetOwnerForm(fw::TComponent* Component) {
    for (fw::TComponent* c = Component; c != nullptr; c = c->Owner())
        if (c->Is<fw::TCustomForm>()) return static_cast<fw::TCustomForm*>(c);
    return nullptr;
}

fw::TCustomFrame* GetOwnerFrame(fw::TComponent* Component) {
    for (fw::TComponent* c = Component; c != nullptr; c = c->Owner())
        if (c->Is<fw::TCustomFrame>()) return static_cast<fw::TCustomFrame*>(c);
    return nullptr;
}

win::HWND GetParentFormHandle(win::HWND Handle) {
    win::HWND h = Handle;
    while (h != nullptr) {
        win::HWND parent = win::GetParent(h);
        if (parent == nullptr) break;
        h = parent;
    }
    return h;
}

fw::TComponent* GetControlByName(fw::TWinControl* Owner, const std::string& Name) {
    if (Owner == nullptr) return nullptr;
    auto find = [](fw::TComponent* owner, const std::string& name) -> fw::TComponent* {
        for (int i = 0; i < owner->ComponentCount(); ++i)
            if (fw::SameText(owner->Components(i)->Name(), name)) return owner->Components(i);
        return nullptr;
    };
    const std::size_t dot = Name.find('.');
    if (dot == std::string::npos) return find(Owner, Name);
    const std::string first = Name.substr(0, dot), second = Name.substr(dot + 1);
    if (first.empty() || second.empty()) return nullptr;
    fw::TComponent* frame = find(Owner, first);
    if (frame == nullptr || !frame->Is<fw::TCustomFrame>()) return nullptr;
    return find(frame, second);
}

bool LeftToRight(fw::TControl* Control, bool Direct) {
    const bool rtl = Control != nullptr && Control->UseRightToLeftReading();
    return Direct ? !rtl : rtl;
}

bool AllEditSelected(fw::TCustomEdit* Edit) {
    if (Edit == nullptr) return false;
    const int length = fw::Length(Edit->Text());
    const int start = Edit->SelStart(), count = Edit->SelLength();
    return start + count == length && count == length;
}

bool CheckPanelFilled(fw::TWinControl* Panel) {
    if (Panel == nullptr) return true;
    for (int i = 0; i < Panel->ControlCount(); ++i) {
        fw::TControl* c = Panel->Controls(i);
        if ((c->Is<fw::TEdit>() || c->Is<fw::TComboBox>()) && c->Text().empty()) return false;
    }
    return true;
}

void MVClientRect(win::HWND Handle, win::RECT& R) {
    R = win::RECT{0, 0, 0, 0};
    if (Handle == nullptr) return;
    win::GetClientRect(Handle, &R);
    const win::POINT offset = win::GetClientOffset(Handle);
    win::OffsetRect(&R, offset.x, offset.y);
}

void mvMousePos(win::POINT& P) {
    win::GetCursorPos(&P);
}

unsigned GetStringFlags(fw::TControl* Control, int Alignment) {
    const unsigned align =
        Alignment >= 0 && Alignment < 3 ? AlignToInt[static_cast<std::size_t>(Alignment)] : 0;
    const unsigned flags = align | win::DT_EXPANDTABS | win::DT_VCENTER;
    return Control != nullptr
               ? static_cast<unsigned>(Control->DrawTextBiDiModeFlags(static_cast<long>(flags)))
               : flags;
}

int GetAlignShift(fw::TWinControl* Control, int Align, bool CountGraphic) {
    if (Control == nullptr) return 0;
    const bool vertical = Align == fw::alTop || Align == fw::alBottom;
    const bool horizontal = Align == fw::alLeft || Align == fw::alRight;
    if (!vertical && !horizontal) return 0;
    int sum = 0;
    for (int i = 0; i < Control->ControlCount(); ++i) {
        fw::TControl* c = Control->Controls(i);
        if (!c->Visible() || static_cast<int>(c->Align()) != Align) continue;
        if (AsWindowedControl(c) == nullptr && !CountGraphic) continue;
        sum += vertical ? c->Height() : c->Width();
    }
    return sum;
}

int GetCtrlRange(fw::TWinControl* Control, int Direction) {
    if (Control == nullptr || (Direction != 0 && Direction != 1)) return 0;
    int low = Direction == 0 ? Control->Width() : Control->Height();
    int high = 0;
    for (int i = 0; i < Control->ControlCount(); ++i) {
        fw::TControl* c = Control->Controls(i);
        const int from = Direction == 0 ? c->Left() : c->Top();
        const int to = from + (Direction == 0 ? c->Width() : c->Height());
        low = std::min(low, from);
        high = std::max(high, to);
    }
    return low < high ? high - low : 0;
}

void SetPanelFocus(fw::TWinControl* Control) {
    if (Control == nullptr) return;
    std::vector<fw::TWinControl*> order;
    Control->GetTabOrderList(order);
    for (fw::TWinControl* c : order) {
        if (!c->Enabled() || !c->TabStop()) continue;
        if (c->CanFocus()) c->SetFocus();
        return;
    }
}

void SetControlsEnabled(fw::TWinControl* Control, bool Value) {
    if (Control == nullptr) return;
    for (int i = 0; i < Control->ControlCount(); ++i) {
        fw::TControl* c = Control->Controls(i);
        if (!IsPanel(c)) c->SetEnabled(Value);
    }
}

void RepaintsControls(fw::TWinControl* Control, bool /*Flag*/) {
    if (Control == nullptr) return;
    for (int i = 0; i < Control->ControlCount(); ++i) {
        fw::TControl* c = Control->Controls(i);
        if (AsWindowedControl(c) != nullptr && ControlIsReady(c)) c->Invalidate();
    }
}

void RepaintsGraphicControls(fw::TWinControl* Control) {
    if (Control == nullptr) return;
    for (int i = 0; i < Control->ControlCount(); ++i) {
        fw::TControl* c = Control->Controls(i);
        if (AsWindowedControl(c) == nullptr && ControlIsReady(c)) c->Repaint();
    }
}

namespace {

// The work bitmap of PaintControls, kept from one paint to the next: a form's repaint would
// otherwise allocate and clear a bitmap of its whole size each time. Only the children's areas are
// used, and each is filled before a child paints, so what an earlier paint left there does not
// matter. It grows to the largest owner and matches the target's depth.
win::HBITMAP ScratchBitmap(win::HDC DC, int Width, int Height) {
    static win::HBITMAP scratch = nullptr;
    static int scratchWidth = 0, scratchHeight = 0, scratchDepth = 0;
    const int depth = win::GetDeviceCaps(DC, win::BITSPIXEL);
    if (scratch == nullptr || scratchWidth < Width || scratchHeight < Height || scratchDepth != depth) {
        if (scratch != nullptr) win::DeleteObject(scratch);
        scratchWidth = std::max(scratchWidth, Width);
        scratchHeight = std::max(scratchHeight, Height);
        scratchDepth = depth;
        scratch = win::CreateCompatibleBitmap(DC, scratchWidth, scratchHeight);
    }
    return scratch;
}

}  // namespace

void PaintControls(win::HDC DC, fw::TWinControl* Owner, bool /*Refresh*/, const win::POINT& Offset,
                   win::HWND /*Wnd*/, bool VisibleOnly) {
    if (CoreState().mvGraphPainting || Owner == nullptr || DC == nullptr) return;
    FlagGuard guard(CoreState().mvGraphPainting);
    if (!Owner->Visible() && !Owner->HasState(fw::csDesigning) && VisibleOnly) return;
    if (Owner->ControlCount() == 0) return;
    win::RECT clip{};
    if (win::GetClipBox(DC, &clip) == win::NULLREGION || clip.right <= clip.left || clip.bottom <= clip.top) {
        if (Owner->HandleAllocated()) SendAMessage(Owner->Handle(), SKC_SETCLIPPED, 0);
        return;
    }
    TmvBGInfo bg;
    GetBGInfo(&bg, Owner, false);
    const bool mdiParent =
        Owner->Is<fw::TCustomForm>() && static_cast<fw::TCustomForm*>(Owner)->FormStyle() == fw::fsMDIForm;

    win::HDC mem = nullptr;
    win::HBITMAP bitmap = nullptr;
    win::HGDIOBJ oldBitmap = nullptr;
    std::unordered_set<fw::TControl*> filled;  // children whose area was pre-filled
    std::vector<fw::TControl*> painted;
    auto qualifies = [&](fw::TControl* c) { return Qualifies(c, DC, Offset); };
    // The child count is read again at every step: a child may add or remove children while it
    // paints. Its OnPaint may delete it (the walk goes on with the next) or the owner (the walk
    // ends, and only the work bitmap is put back).
    const fw::TFreeWatch ownerGone(Owner);
    const auto release = fw::OnScopeExit([&] {
        if (mem == nullptr) return;
        win::SelectObject(mem, oldBitmap);
        win::DeleteDC(mem);
    });
    for (int i = 0; i < Owner->ControlCount(); ++i) {
        fw::TControl* c = Owner->Controls(i);
        if (!qualifies(c)) continue;
        if (mdiParent && c->Align() != fw::alNone)
            c->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_REPAINTNOW), 0);
        if (i >= Owner->ControlCount() || Owner->Controls(i) != c) continue;
        if (mem == nullptr) {
            // Compatible with the target (a 32-bit window or cache DC): asking for the screen's DC
            // would compose the whole virtual screen for every paint.
            mem = win::CreateCompatibleDC(DC);
            bitmap = ScratchBitmap(DC, std::max(1, Owner->Width()), std::max(1, Owner->Height()));
            oldBitmap = win::SelectObject(mem, bitmap);
            // Every child's area first gets what lies behind it, so overlapping children paint
            // over each other and not over a later fill.
            for (int k = 0; k < Owner->ControlCount(); ++k) {
                fw::TControl* other = Owner->Controls(k);
                if (!qualifies(other)) continue;
                PreFill(mem, other, bg);
                filled.insert(other);
            }
        }
        if (filled.insert(c).second) PreFill(mem, c, bg);
        const fw::TFreeWatch childGone(c);
        PaintChild(mem, Owner, c, childGone, ownerGone);
        if (ownerGone.Freed()) return;
        if (childGone.Freed()) {
            filled.erase(c);
            --i;  // the next child took its place
            continue;
        }
        painted.push_back(c);
    }
    if (mem == nullptr) return;
    // Only children still present are copied; one that painted the transparent key at its
    // top-left corner is left out.
    for (int i = 0; i < Owner->ControlCount(); ++i) {
        fw::TControl* c = Owner->Controls(i);
        if (std::find(painted.begin(), painted.end(), c) == painted.end()) continue;
        if ((win::GetPixel(mem, c->Left(), c->Top()) & 0xFFFFFF) == sFuchsia) continue;
        win::BitBlt(DC, c->Left() + Offset.x, c->Top() + Offset.y, c->Width(), c->Height(), mem, c->Left(),
                    c->Top(), win::SRCCOPY);
    }
}

namespace {

// Where a form's client area lies in its painted image: the provider's offsets, else the window's
// own.
win::POINT ClientOffsetInImage(fw::TCustomForm* Form) {
    if (const win::LRESULT answer = Form->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_GETCLIENTOFFSET), 0))
        return win::POINT{static_cast<std::int16_t>(answer & 0xFFFF),
                          static_cast<std::int16_t>(answer >> 16)};
    win::RECT client{};
    MVClientRect(Form->Handle(), client);
    return win::POINT{client.left, client.top};
}

// The MDI children of a parent form, each where it stands in the parent's image. They are painted
// after the parent (the parent's own print would cover them), the lowest first, and clipped to the
// parent's client area.
void PaintMDIChildren(fw::TBitmap* Target, fw::TCustomForm* Form, win::HDC DC) {
    if (Form->FormStyle() != fw::fsMDIForm || !Form->HandleAllocated() || Form->MDIChildCount() == 0) return;
    const win::HWND wnd = Form->Handle();
    win::POINT client{0, 0};
    win::ClientToScreen(wnd, &client);
    const win::POINT offset = ClientOffsetInImage(Form);
    win::RECT cr{};
    win::GetClientRect(wnd, &cr);
    // The children in the order of the windows, the lowest first.
    std::vector<fw::TCustomForm*> children;
    for (int i = 0; i < Form->MDIChildCount(); ++i) {
        fw::TCustomForm* child = Form->MDIChildren(i);
        if (child != nullptr && child->HandleAllocated() && child->Visible()) children.push_back(child);
    }
    if (children.empty()) return;
    const win::HWND first = win::GetWindow(children.front()->Handle(), win::GW_HWNDLAST);
    std::vector<fw::TCustomForm*> ordered;
    for (win::HWND h = first; h != nullptr; h = win::GetWindow(h, win::GW_HWNDPREV))
        for (fw::TCustomForm* child : children)
            if (child->Handle() == h) ordered.push_back(child);
    for (fw::TCustomForm* child : ordered) {
        win::RECT r{};
        win::GetWindowRect(child->Handle(), &r);
        const int x = r.left - client.x + offset.x, y = r.top - client.y + offset.y;
        DCStateGuard childState(DC);
        win::IntersectClipRect(DC, offset.x, offset.y, offset.x + cr.right, offset.y + cr.bottom);
        win::OffsetViewportOrgEx(DC, x, y, nullptr);
        SkinPaintTo(Target, child, x, y, nullptr);
    }
}

}  // namespace

void SkinPaintTo(fw::TBitmap* Target, fw::TControl* Control, int Left, int Top, fw::TComponent* Provider) {
    if (Target == nullptr || Control == nullptr) return;
    if (Provider == nullptr && !Control->Visible() && Control->Parent() != nullptr) {
        // A hidden control leaves what lies behind it.
        TmvBGInfo bg;
        GetBGInfo(&bg, Control->Parent(), false);
        win::HDC dc = Target->Canvas()->Handle();
        if (bg.AnswerKind == btCache && bg.Bmp != nullptr)
            win::BitBlt(dc, Left, Top, Control->Width(), Control->Height(), bg.Bmp->Canvas()->Handle(),
                        bg.Offset.x + Control->Left(), bg.Offset.y + Control->Top(), win::SRCCOPY);
        else
            FillDC(dc, win::RECT{Left, Top, Left + Control->Width(), Top + Control->Height()},
                   static_cast<fw::TColor>(bg.Color));
        return;
    }
    win::HDC dc = Target->Canvas()->Handle();
    DCStateGuard state(dc);
    // A form painted through its provider paints its whole image, which is larger than the form
    // when extended borders (the shadow and the frame around it) belong to it: the target holds it
    // all. Any other control is clipped to its own size.
    if (Provider != nullptr)
        win::IntersectClipRect(dc, 0, 0, Target->Width(), Target->Height());
    else
        win::IntersectClipRect(dc, 0, 0, Control->Width(), Control->Height());
    const auto print = [&](fw::TControl* c) {
        c->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_SETPRINTDC), reinterpret_cast<win::LPARAM>(dc));
        c->Perform(win::WM_PRINT, reinterpret_cast<win::WPARAM>(dc),
                   win::PRF_CLIENT | win::PRF_NONCLIENT | win::PRF_ERASEBKGND);
        c->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_SETPRINTDC), 0);
    };
    fw::TWinControl* w = AsWindowedControl(Control);
    if (w == nullptr) {
        print(Control);
        return;
    }
    const int tabShift = Control->InheritsFrom("TTabSheet") ? w->BorderWidth() : 0;
    if (tabShift != 0) win::OffsetViewportOrgEx(dc, tabShift, tabShift, nullptr);
    if (Control->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_ISSKINNED), 0) != 0)
        print(Control);
    else
        w->PaintTo(dc, 0, 0);
    // A form printed through its provider holds its frame: its children stand in its client area,
    // at the client's offset in the image, and are clipped to it as the print clips the client.
    win::POINT origin{0, 0};
    if (Provider != nullptr && Control->Is<fw::TCustomForm>() && w->HandleAllocated()) {
        origin = ClientOffsetInImage(static_cast<fw::TCustomForm*>(Control));
        win::RECT cr{};
        win::GetClientRect(w->Handle(), &cr);
        win::IntersectClipRect(dc, origin.x, origin.y, origin.x + cr.right, origin.y + cr.bottom);
    }
    for (int i = 0; i < w->ControlCount(); ++i) {
        fw::TControl* c = w->Controls(i);
        if (AsWindowedControl(c) == nullptr || !c->Visible()) continue;
        DCStateGuard childState(dc);
        const bool freeForm = c->Is<fw::TCustomForm>() && c->Parent() == nullptr;
        if (!freeForm) win::OffsetViewportOrgEx(dc, origin.x + c->Left(), origin.y + c->Top(), nullptr);
        SkinPaintTo(Target, c, origin.x + c->Left(), origin.y + c->Top(), nullptr);
    }
    if (Control->Is<fw::TCustomForm>()) PaintMDIChildren(Target, static_cast<fw::TCustomForm*>(Control), dc);
    if (tabShift != 0) win::OffsetViewportOrgEx(dc, -tabShift, -tabShift, nullptr);
}

}  // namespace skin
