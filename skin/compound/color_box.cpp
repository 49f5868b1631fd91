/*
 * Implements a drop-down list of colours with swatches, skinned or plain. Each item's Data pointer
 * holds the colour itself, which selection and painting read through GetColor. A change of style
 * makes PopulateList rebuild the items through FillList, which adds the named colours, trims them
 * by position and puts "Custom..." at index 0, where the message handlers look for it. Before the
 * window exists, selectedColor_ carries the choice and the filling waits for CreateWnd. The boxes
 * share one colour dialog, made when PickCustomColor first needs it and released by
 * ColorBoxShutdown.
 */
#include "skin/compound/color_box.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "framework/graphics/colors.h"
#include "framework/rtl/scope_guard.h"
#include "platform/controls/combobox.h"
#include "platform/gdi/gdi.h"
#include "skin/compound/color_dialog.h"
#include "skin/compound/compound_state.h"
#include "skin/core/fast32.h"
#include "skin/core/messages.h"
#include "skin/core/skin_look.h"
#include "skin/core/utils.h"
#include "skin/graphics/blending.h"
#include "skin/graphics/fills.h"
#include "skin/graphics/item_paint.h"
#include "skin/graphics/text_paint.h"

namespace skin {

namespace {

// Has the value of the Windows bit ODS_COMBOBOXEDIT, so WMDrawItem can both test itemState with it
// and pass it on in State; it tells the box's own field from a list row.
constexpr unsigned kComboBoxEdit = 0x1000;
constexpr unsigned kFocus = 0x10;
constexpr unsigned kSelected = 0x1;
constexpr TsColorBoxStyle kEnablingStyles = 0x27;  // standard, extended, system, custom colour
// Positions in the list as fw::GetColorValues delivers it: 0 to 15 standard, 16 to 19 extended,
// from 20 on the system colours with "None" and "Default" among them. FillList trims by these
// numbers.
constexpr int kStandardCount = 16;
constexpr int kExtendedEnd = 20;
const char* const kCustomCaption = "Custom...";

std::unique_ptr<TsColorDialog>& SharedDialog() {
    return CompoundState().ColorBoxDialog;
}

// The colour is stored as the pointer's value, so nothing is allocated or freed and the pointer
// must not be dereferenced; DataColor is the way back.
void* ColorData(fw::TColor c) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(c));
}

fw::TColor DataColor(const void* p) {
    return static_cast<fw::TColor>(reinterpret_cast<std::uintptr_t>(p));
}

// "clMoneyGreen" -> "Money Green", "cl3DDkShadow" -> "3D Dk Shadow".
std::string PrettyName(const std::string& name) {
    std::string s = name.size() >= 2 && name.compare(0, 2, "cl") == 0 ? name.substr(2) : name;
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const bool capital = std::isupper(static_cast<unsigned char>(s[i])) != 0;
        // Keeps the letter after a leading 3 joined to it; otherwise "cl3DDkShadow" would start
        // with "3 D".
        const bool afterLone3 = i == 1 && s[0] == '3';
        if (capital && i > 0 && !afterLone3) out += ' ';
        out += s[i];
    }
    return out;
}

// Frame colour of a swatch: grey on light colours, white on a selected dark one, else the colour.
fw::TColor FrameColor(fw::TColor c, bool selected) {
    const TsColor rgb = TsColor::FromC(fw::ColorToRGB(c));
    // 128 itself still counts as dark: clMaroon, with red at 128, is framed in its own colour, or
    // in white when selected.
    if (rgb.R > 128 || rgb.G > 128 || rgb.B > 128) return 0x808080;
    return selected ? fw::clWhite : c;
}

void FillAndFrame(win::HDC DC, const win::RECT& R, fw::TColor Color, bool Selected) {
    // The insets in DrawSkinItem can turn the swatch of a very low row inside out; such a
    // rectangle is skipped.
    if (R.right <= R.left || R.bottom <= R.top) return;
    FillDC(DC, R, fw::ColorToRGB(Color));
    FillDCBorder(DC, R, 1, 1, 1, 1, FrameColor(Color, Selected));
}

}  // namespace

TsColorDialog* ColorBoxDialog() {
    return SharedDialog().get();
}

void ColorBoxShutdown() {
    SharedDialog().reset();
}

void RegisterColorBox() {
    fw::RegisterClasses<TsCustomColorBox, TsColorBox>();
}

TsCustomColorBox::TsCustomColorBox(fw::TComponent* AOwner) : TsCustomComboBoxEx(AOwner) {
    SetStyle(fw::csExDropDownList);
    SkinData()->CtrlCode = 9;
}

TsCustomColorBox::~TsCustomColorBox() = default;

void TsCustomColorBox::CreateWnd() {
    TsCustomComboBoxEx::CreateWnd();
    if (populatePending_) PopulateList();
}

fw::TColor TsCustomColorBox::GetColor(int Index) const {
    if (Index < 0 || Index >= ItemsEx()->Count()) return fw::clNone;
    return DataColor(ItemsEx()->Items(Index)->Data());
}

std::string TsCustomColorBox::GetColorName(int Index) const {
    if (Index < 0 || Index >= ItemsEx()->Count()) return {};
    return ItemsEx()->Items(Index)->Caption();
}

void TsCustomColorBox::SetItemColor(int Index, fw::TColor Color) {
    ItemsEx()->Items(Index)->SetData(ColorData(Color));
}

// Before the window exists the stored choice answers; afterwards the list does, and no selection
// there gives kNoColorSelected.
fw::TColor TsCustomColorBox::Selected() const {
    if (!HandleAllocated()) return selectedColor_;
    const int i = ItemIndex();
    return i < 0 ? kNoColorSelected : GetColor(i);
}

void TsCustomColorBox::SetSelected(fw::TColor Value) {
    if (HandleAllocated()) {
        fw::TComboExItems* items = ItemsEx();
        int i = -1;
        for (int k = 0; k < items->Count(); ++k)
            if (GetColor(k) == Value) {
                i = k;
                break;
            }
        const bool custom = (style_ & ColorBoxStyle(cbCustomColor)) != 0 && items->Count() > 0;
        // A colour no item holds is taken by "Custom...".
        if (i == -1 && custom && Value != kNoColorSelected) {
            SetItemColor(0, Value);
            i = 0;
        }
        // Black is the special case because "Custom..." starts with colour 0 and comes first in
        // the search. With black also at index 1, the search gives i = 0 and the last branch moves
        // it to 1; without a named black, index 0 stays.
        if (Value != 0 || !custom) {
            SetItemIndex(i);
        } else if (i != 0 || GetColor(0) != Value) {
            SetItemIndex(i);
        } else {
            // Black held by "Custom..." and by a named item: the named one.
            int named = 0;
            for (int k = 1; k < items->Count(); ++k)
                if (GetColor(k) == 0) {
                    named = k;
                    break;
                }
            SetItemIndex(named);
        }
        Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_REPAINTNOW), 0);
    }
    // Kept without a window too: FillList falls back on it when the list has no selection yet.
    selectedColor_ = Value;
}

void TsCustomColorBox::SetColorStyle(TsColorBoxStyle Value) {
    if (style_ == Value) return;
    style_ = Value;
    SetEnabled((Value & kEnablingStyles) != 0);
    PopulateList();
    SkinData()->Invalidate();
}

void TsCustomColorBox::SetMargin(int Value) {
    if (margin_ == Value) return;
    // Limits the margin to half the height: with a Height of 22, 15 becomes 11.
    margin_ = std::min(Value, Height() / 2);
    Invalidate();
}

void TsCustomColorBox::SetShowColorName(bool Value) {
    if (showColorName_ == Value) return;
    showColorName_ = Value;
    Invalidate();
}

void TsCustomColorBox::SetDefaultColorColor(fw::TColor Value) {
    if (defaultColorColor_ == Value) return;
    defaultColorColor_ = Value;
    Invalidate();
}

void TsCustomColorBox::SetNoneColorColor(fw::TColor Value) {
    if (noneColorColor_ == Value) return;
    noneColorColor_ = Value;
    Invalidate();
}

win::RECT TsCustomColorBox::ColorRect(const win::RECT& R, unsigned State) const {
    win::RECT r = R;
    const int h = R.bottom - R.top;
    // With names the swatch is twice as wide as the row is high: a row 20 high gives 40, and the
    // inset of 1 leaves 38 by 18. Without names it takes the whole width, less the drop-down
    // button and 3 pixels.
    if (showColorName_)
        r.right = r.left + 2 * h;
    else if (ShowButton())
        r.right -= ButtonRect().right - ButtonRect().left + 3;
    const int inset = (State & kComboBoxEdit) != 0 ? margin_ + 1 : 1;
    win::InflateRect(&r, -inset, -inset);
    return r;
}

void TsCustomColorBox::AddColor(const std::string& Name) {
    const fw::TColor c = fw::StringToColor(Name);
    std::string shown = Name;
    // A handler takes precedence over cbPrettyNames and may replace the shown text; the colour
    // still comes from Name.
    if (OnColorName)
        OnColorName(this, c, shown);
    else if (style_ & ColorBoxStyle(cbPrettyNames))
        shown = PrettyName(Name);
    ItemsEx()->AddItem(shown, -1, -1, -1, 0, ColorData(c));
}

void TsCustomColorBox::PopulateList() {
    // Without a window, or while the box is being destroyed, the list is not filled; the flag
    // leaves the work to CreateWnd.
    if (!HandleAllocated() || HasState(fw::csDestroying)) {
        populatePending_ = true;
        return;
    }
    populatePending_ = false;
    fw::TComboExItems* items = ItemsEx();
    fw::TColor selected = 0;
    {
        items->BeginUpdate();
        // Ends the update even when a handler such as OnGetColors throws, and before SetSelected
        // searches the list.
        const auto end = fw::OnScopeExit([&] { items->EndUpdate(); });
        selected = FillList();
    }
    SetSelected(selected);
}

fw::TColor TsCustomColorBox::FillList() {
    fw::TComboExItems* items = ItemsEx();
    const bool custom = (style_ & ColorBoxStyle(cbCustomColor)) != 0;
    fw::TColor customColor = 0;
    // The custom colour and the selection are read before Clear wipes the items, since both have
    // to survive the rebuild.
    if (custom && items->Count() > 0) customColor = GetColor(0);
    const fw::TColor selected = Selected() == kNoColorSelected ? selectedColor_ : Selected();
    items->Clear();
    fw::GetColorValues([this](const std::string& name) { AddColor(name); });
    auto removeColor = [&](fw::TColor c) {
        for (int k = 0; k < items->Count(); ++k)
            if (GetColor(k) == c) {
                items->Delete(k);
                return;
            }
    };
    // The trimming works by position, so its order is fixed: first these two single colours, which
    // sit among the system colours, then the groups from the back to the front, so that the
    // earlier positions stay true. Inserting at index 0 has to wait until after that.
    if (!(style_ & ColorBoxStyle(cbIncludeNone))) removeColor(fw::clNone);
    if (!(style_ & ColorBoxStyle(cbIncludeDefault))) removeColor(fw::clDefault);
    if (!(style_ & ColorBoxStyle(cbSystemColors))) {
        // "None" and "Default" asked for stay, even without the system colours they are listed among.
        std::vector<std::pair<std::string, fw::TColor>> special;
        while (items->Count() > kExtendedEnd) {
            const fw::TColor c = GetColor(kExtendedEnd);
            if (c == fw::clNone || c == fw::clDefault) special.emplace_back(GetColorName(kExtendedEnd), c);
            items->Delete(kExtendedEnd);
        }
        for (const auto& [name, c] : special) items->AddItem(name, -1, -1, -1, 0, ColorData(c));
    }
    // Runs backwards, because deleting forwards would move the next item under k and skip it.
    if (!(style_ & ColorBoxStyle(cbExtendedColors)))
        for (int k = kExtendedEnd - 1; k >= kStandardCount; --k)
            if (k < items->Count()) items->Delete(k);
    if (!(style_ & ColorBoxStyle(cbStandardColors)))
        for (int k = kStandardCount - 1; k >= 0; --k)
            if (k < items->Count()) items->Delete(k);
    if ((style_ & ColorBoxStyle(cbSavedColors)) && SharedDialog()) {
        fw::TStrings* saved = SharedDialog()->CustomColors();
        for (int k = 0; k < saved->Count(); ++k) {
            const std::string s = saved->Strings(k);
            if (s == "FFFFFF") continue;
            fw::TColor c = 0;
            try {
                // The saved text is hex with red first, while a TColor has red in its low byte:
                // "FF8000" is read as 0xFF8000 and swapped to 0x0080FF.
                c = SwapRedBlue(fw::StringToColor("$" + s)) & 0xFFFFFFu;
            } catch (const fw::Exception&) {
                continue;  // a saved entry that is not a colour is left out
            }
            auto* item = static_cast<fw::TComboExItem*>(items->Insert(0));
            item->SetCaption(s);
            item->SetData(ColorData(c));
        }
    }
    // Inserted last, so that it lands in front of the saved colours at index 0, the index that
    // SetSelected, WndProc, ComboWndProc and PickCustomColor take for "Custom...".
    if (custom) {
        auto* item = static_cast<fw::TComboExItem*>(items->Insert(0));
        item->SetCaption(kCustomCaption);
        item->SetData(ColorData(customColor));
    }
    // The handler gets the finished list; while "Custom..." is shown, it must not put an item in
    // front of it.
    if (style_ & ColorBoxStyle(cbCustomColors))
        if (OnGetColors) OnGetColors(this, items);
    return selected;
}

bool TsCustomColorBox::PickCustomColor() {
    if (!SharedDialog()) SharedDialog() = std::make_unique<TsColorDialog>(nullptr);
    TsColorDialog* dialog = SharedDialog().get();
    dialog->SetColor(fw::ColorToRGB(GetColor(0)));
    if (!dialog->Execute()) return false;
    const win::HWND inner = ComboHandle();
    if (inner) win::SendMessage(inner, win::WM_SETREDRAW, win::FALSE, 0);
    {
        // Turns redrawing on again even when PopulateList throws; otherwise the combo would stay
        // frozen.
        const auto redraw = fw::OnScopeExit([&] {
            if (inner) win::SendMessage(inner, win::WM_SETREDRAW, win::TRUE, 0);
        });
        // Brings colours just saved in the dialog into the list. The rebuild restores the old
        // custom colour, so the new one is stored only afterwards.
        if (style_ & ColorBoxStyle(cbSavedColors)) PopulateList();
    }
    if (ItemsEx()->Count() > 0) SetItemColor(0, dialog->Color());
    SetSelected(dialog->Color());
    // SetSelected moves black to a named item if there is one, so index 0 is set again to keep
    // "Custom..." chosen.
    SetItemIndex(0);
    Invalidate();
    return true;
}

// ---- messages ----

win::LRESULT TsCustomColorBox::WMDrawItem(const fw::TMessage& Message) {
    if (Message.LParam == 0) return 0;
    const auto* di = reinterpret_cast<const win::DRAWITEMSTRUCT*>(Message.LParam);
    unsigned state = 0;
    if (di->itemState & kComboBoxEdit) state |= kComboBoxEdit;
    if (di->itemState & win::ODS_FOCUS) state |= kFocus;
    if (di->itemState & (win::ODS_SELECTED | win::ODS_HOTLIGHT)) state |= kSelected;
    if (di->itemState & win::ODS_DISABLED) state |= 4;
    // An empty box sends itemID -1, which becomes a negative Index: nothing is drawn and the
    // result is 0.
    return DrawSkinItem(static_cast<int>(di->itemID), di->rcItem, di->hDC, state) ? 1 : 0;
}

void TsCustomColorBox::WndProc(fw::TMessage& Message) {
    if (Message.Msg == fw::CN_COMMAND) {
        switch (win::HIWORD(static_cast<win::DWORD>(Message.WParam))) {
            case win::CBN_DROPDOWN:
                // Picks up colours saved in the shared dialog through another box. The rebuild can
                // shift the items, so dropIndex_ is taken after it.
                if (style_ & ColorBoxStyle(cbSavedColors)) PopulateList();
                dropIndex_ = ItemIndex();
                break;
            case win::CBN_CLOSEUP:
                TsCustomComboBoxEx::WndProc(Message);
                // Set when the list closes and cleared by a key press, this flag lets
                // CBN_SELCHANGE open the dialog for a choice from the list, but not while the
                // arrow keys step over "Custom...".
                listSelected_ = true;
                return;
            case win::CBN_SELCHANGE:
                // "Custom..." chosen from the list asks for the colour first; a cancelled dialog
                // reports no selection.
                if (listSelected_ && (style_ & ColorBoxStyle(cbCustomColor)) && ItemIndex() == 0) {
                    // Cleared first, so that a further CBN_SELCHANGE while the dialog is open does
                    // not open it again.
                    listSelected_ = false;
                    if (!PickCustomColor()) {
                        // Cancelled: the box shows what it showed before.
                        SetItemIndex(dropIndex_);
                        return;
                    }
                }
                break;
            default:
                break;
        }
    }
    TsCustomComboBoxEx::WndProc(Message);
}

void TsCustomColorBox::ComboWndProc(fw::TMessage& Message, win::HWND ComboWnd, win::WNDPROC ComboProc) {
    if (Message.Msg == win::WM_KEYDOWN) listSelected_ = false;
    // With the list closed, Enter on "Custom..." opens the dialog. Setting the index from code
    // sends no CBN_SELCHANGE, so OnChange and OnSelect are raised by hand after a pick; the key is
    // swallowed either way.
    if (Message.Msg == win::WM_CHAR && Message.WParam == win::VK_RETURN &&
        (style_ & ColorBoxStyle(cbCustomColor)) && ItemIndex() == 0 && !DroppedDown()) {
        if (PickCustomColor()) {
            OnChange(this);
            OnSelect(this);
        }
        Message.Result = 0;
        return;
    }
    TsCustomComboBoxEx::ComboWndProc(Message, ComboWnd, ComboProc);
}

bool TsCustomColorBox::DrawSkinItem(int Index, const win::RECT& R, win::HDC DC, unsigned State) {
    if (Index < 0) return false;
    const int w = R.right - R.left, h = R.bottom - R.top;
    if (w <= 0 || h <= 0) return false;
    TsCommonData* data = SkinData();
    TsSkinManager* m = data->GetSkinManager();
    TsSkinLook* look = LookOf(m);
    const bool skinned = data->Skinned() && m != nullptr;
    fw::TBitmap* cache = data->CacheBitmap.get();
    // Without a DC the item is painted into the skin's cache bitmap, so there must be one; the
    // final copy relies on this test.
    if (DC == nullptr && (!skinned || cache == nullptr)) return false;
    const bool editPart = (State & kComboBoxEdit) != 0;
    const bool selected = (State & kSelected) != 0;
    const bool focused = (State & kFocus) != 0;

    int section = -1;
    if (skinned) {
        if (selected)
            section = look->GetSkinIndex("SELECTION");
        else if (editPart)
            section = data->SectionIndex;
        else
            section = look->GetSkinIndex("EDIT");
    }

    // Everything is drawn at the origin of a bitmap as large as the item and copied to R in one
    // step, so no half-drawn item shows.
    std::unique_ptr<fw::TBitmap> bmp = CreateBmp32(w, h);
    fw::TCanvas* bc = bmp->Canvas();
    bc->Font()->Assign(Font());
    const win::HDC bdc = bc->Handle();
    const win::RECT all{0, 0, w, h};
    // Without names, a selected field is filled with the swatch colour further down, so it takes
    // no highlight here.
    if (!selected || (editPart && !showColorName_)) {
        if (editPart && skinned && cache != nullptr)
            win::BitBlt(bdc, 0, 0, w, h, cache->Canvas()->Handle(), R.left, R.top, win::SRCCOPY);
        else
            FillDC(bdc, all, fw::ColorToRGB(Color()));
    } else if (!skinned) {
        FillDC(bdc, all, fw::ColorToRGB(fw::clHighlight));
    } else if (section < 0) {
        FillDC(bdc, all, look->GetHighLightColor(true));
    } else {
        PaintItem(section, "SELECTION", MakeCacheInfo(bmp.get()), true, editPart ? 1 : 0, all,
                  win::POINT{0, 0}, bmp.get(), m);
    }

    fw::TColor swatch = GetColor(Index);
    // clDefault and clNone stand for no colour of their own, so the replacements are painted,
    // while the item keeps its value.
    if (swatch == fw::clDefault) swatch = defaultColorColor_;
    if (swatch == fw::clNone) swatch = noneColorColor_;
    win::RECT sr = all;
    const int inset = editPart ? margin_ + 1 : 1;
    win::InflateRect(&sr, -inset, -inset);

    if (editPart && !showColorName_) {
        if (selected) {
            FillDC(bdc, all, fw::ColorToRGB(swatch));
            if (focused) win::DrawFocusRect(bdc, &all);
        } else {
            FillAndFrame(bdc, sr, swatch, false);
        }
    } else {
        // In a list row 20 high the insets of 1 and 2 leave 14, so the swatch is 28 wide, from 3
        // to 31, and the text starts at 36.
        win::InflateRect(&sr, -2, -2);
        sr.right = sr.left + 2 * (sr.bottom - sr.top);
        FillAndFrame(bdc, sr, swatch, selected);
        std::string text = GetColorName(Index);
        win::RECT tr{sr.right + 5, 0, w, h};
        const win::UINT flags =
            win::DT_NOPREFIX | win::DT_NOCLIP | win::DT_EXPANDTABS | win::DT_SINGLELINE | win::DT_VCENTER;
        if (skinned && section >= 0) {
            WriteTextEx(bc, &text, true, tr, flags, section, selected, m);
        } else {
            fw::TColor fc = Font()->Color();
            if (selected) fc = skinned ? look->GetHighLightFontColor(focused) : fw::clHighlightText;
            win::SetBkMode(bdc, win::TRANSPARENT);
            win::SetTextColor(bdc, fw::ColorToRGB(fc));
            mvDrawText(bdc, text, tr, flags);
            if (!skinned && focused) win::DrawFocusRect(bdc, &all);
        }
    }
    const win::HDC target = DC != nullptr ? DC : cache->Canvas()->Handle();
    win::BitBlt(target, R.left, R.top, w, h, bdc, 0, 0, win::SRCCOPY);
    return true;
}

void TsCustomColorBox::Publish(fw::TPublisher<TsCustomColorBox>& p) {
    // The names follow the bit order of the style, so the default 7 means the first three:
    // standard, extended and system colours.
    p.Set("Style",
          {"cbStandardColors", "cbExtendedColors", "cbSystemColors", "cbIncludeNone", "cbIncludeDefault",
           "cbCustomColor", "cbPrettyNames", "cbCustomColors", "cbSavedColors"},
          &TsCustomColorBox::ColorStyle, &TsCustomColorBox::SetColorStyle)
        .SetDefault(7);
    p.Int("Margin", &TsCustomColorBox::Margin, &TsCustomColorBox::SetMargin).SetDefault(0);
    p.Int("Selected", &TsCustomColorBox::Selected, &TsCustomColorBox::SetSelected);
    p.Bool("ShowColorName", &TsCustomColorBox::ShowColorName, &TsCustomColorBox::SetShowColorName)
        .SetDefault(1);
    p.Int("DefaultColorColor", &TsCustomColorBox::DefaultColorColor, &TsCustomColorBox::SetDefaultColorColor)
        .SetDefault(0);
    p.Int("NoneColorColor", &TsCustomColorBox::NoneColorColor, &TsCustomColorBox::SetNoneColorColor)
        .SetDefault(0);
    p.Event<void(fw::TObject*, fw::TColor, std::string&)>("OnColorName", &TsCustomColorBox::OnColorName,
                                                          &TsCustomColorBox::OnColorName);
    p.Event<void(fw::TObject*, fw::TComboExItems*)>("OnGetColors", &TsCustomColorBox::OnGetColors,
                                                    &TsCustomColorBox::OnGetColors);
}

}  // namespace skin
