/*
 * Keeps the item list of an image combo box beside the string list of its child combo box, so that
 * one index means the same row in both. ExProc finds the window's ExState and hands each message
 * to a helper; the helpers change the vector and the child together, and tell the parent through
 * CBEN notifications. Drawing runs the other way: the child asks for a row, and the row is painted
 * from the vector. State exists from WM_NCCREATE to WM_NCDESTROY, and the child handle only from
 * WM_CREATE on. A notification can run parent code that destroys the window, so deletion looks the
 * state up again afterwards.
 */
#include "platform/controls/comboboxex.h"

#include <algorithm>
#include <vector>

#include "platform/controls/comctl_paint.h"

namespace win {
namespace {

constexpr int kComboId = 1001;
// Pixels per indent level in the dropped list: an item with indent 3 starts 30 pixels in.
constexpr int kIndentStep = 10;

// An index of -1 means no image; a selImage of -1 makes a selected row fall back to image. When
// textCallback is set, text stays empty and the parent supplies the string on each request.
struct ExItem {
    std::string text;
    bool textCallback = false;
    int image = -1, selImage = -1, overlay = -1, indent = 0;
    LPARAM param = 0;
};

// The order of items must match the child's strings, because indexes from the child are used on it
// directly. The font and image list are borrowed handles: they are stored and handed back here but
// never destroyed.
struct ExState {
    std::vector<ExItem> items;
    HWND combo = nullptr;
    HIMAGELIST images = nullptr;
    DWORD ex = 0;
    HFONT font = nullptr;
    bool editChanged = false;
};

stdctl::StateTable<ExState>& ComboExStates() {
    static stdctl::StateTable<ExState> t;
    return t;
}

// Gives 0 without an image list or when its size can't be read, so callers can add the result
// without a check.
int ImageCx(const ExState& s) {
    int cx = 0, cy = 0;
    return s.images && ImageList_GetIconSize(s.images, &cx, &cy) ? cx : 0;
}
int ImageCy(const ExState& s) {
    int cx = 0, cy = 0;
    return s.images && ImageList_GetIconSize(s.images, &cx, &cy) ? cy : 0;
}

// The index must already be in range. For a callback item the parent may either fill the 260-byte
// buffer or point pszText at a string of its own, which is why the result is read through pszText
// and not from buf. A null pointer afterwards counts as empty text.
std::string TextOf(HWND h, ExState& s, int i) {
    ExItem& it = s.items[static_cast<std::size_t>(i)];
    if (!it.textCallback) return it.text;
    char buf[260] = {};
    NMCOMBOBOXEX nm;
    nm.ceItem.mask = CBEIF_TEXT;
    nm.ceItem.iItem = i;
    nm.ceItem.pszText = buf;
    nm.ceItem.cchTextMax = sizeof buf;
    nm.ceItem.lParam = it.param;
    stdctl::NotifyParent(h, &nm.hdr, CBEN_GETDISPINFO);
    return nm.ceItem.pszText ? std::string(nm.ceItem.pszText) : std::string();
}

// Copies just the fields named in the mask, so an insert keeps the ExItem defaults for the rest
// and an update keeps the old values.
void ApplyItem(ExItem& it, const COMBOBOXEXITEM& in) {
    if (in.mask & CBEIF_TEXT) {
        // LPSTR_TEXTCALLBACK is a marker and not a readable string, so it has to be recognised
        // before the pointer is used as text.
        it.textCallback = in.pszText == LPSTR_TEXTCALLBACK;
        it.text = in.pszText && !it.textCallback ? in.pszText : "";
    }
    if (in.mask & CBEIF_IMAGE) it.image = in.iImage;
    if (in.mask & CBEIF_SELECTEDIMAGE) it.selImage = in.iSelectedImage;
    if (in.mask & CBEIF_OVERLAY) it.overlay = in.iOverlay;
    if (in.mask & CBEIF_INDENT) it.indent = in.iIndent;
    if (in.mask & CBEIF_LPARAM) it.param = in.lParam;
}

// The items are drawn here: indent, image, text.
void DrawItem(HWND h, ExState& s, const DRAWITEMSTRUCT& di) {
    HDC dc = di.hDC;
    RECT r = di.rcItem;
    bool edit = (di.itemState & ODS_COMBOBOXEDIT) != 0;
    bool selected = (di.itemState & ODS_SELECTED) != 0;
    stdctl::FillSolid(dc, r, GetSysColor(COLOR_WINDOW));
    int i = static_cast<int>(di.itemID);
    // An empty closed box comes with an itemID of -1. The background is already filled by then, so
    // leaving here gives a blank field.
    if (i < 0 || i >= static_cast<int>(s.items.size())) return;
    const ExItem& it = s.items[static_cast<std::size_t>(i)];
    RECT c = r;
    // Only rows of the dropped list are shifted; in the closed box the added indent is 0.
    if (!edit || !(s.ex & CBES_EX_NOEDITIMAGEINDENT)) c.left += edit ? 0 : it.indent * kIndentStep;
    if (s.images && !(edit && (s.ex & CBES_EX_NOEDITIMAGE))) {
        int img = selected && it.selImage >= 0 ? it.selImage : it.image;
        // The image is centred vertically: a row from 0 to 20 with 16-pixel images draws at 2. The
        // left edge moves on by the image width plus 4 even if this item has no image, which keeps
        // the texts of all rows in line.
        if (img >= 0)
            ImageList_Draw(s.images, img, dc, c.left + 2, (c.top + c.bottom - ImageCy(s)) / 2,
                           ILD_TRANSPARENT);
        c.left += ImageCx(s) + 4;
    }
    std::string text = TextOf(h, s, i);
    HGDIOBJ old = SelectObject(dc, stdctl::FontOr(s.font));
    int tw = stdctl::TextWidth(dc, text);
    // The highlight and focus rectangle hug the text and don't span the row. With a left edge of
    // 20 and text 50 wide it ends at 74, or at the row's right edge if that comes first.
    RECT t{c.left, c.top, std::min(static_cast<int>(c.right), static_cast<int>(c.left) + tw + 4), c.bottom};
    if (selected) stdctl::FillSolid(dc, t, GetSysColor(COLOR_HIGHLIGHT));
    RECT tt = t;
    tt.left += 2;
    stdctl::DrawLabel(dc, text, tt,
                      selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT),
                      DT_LEFT | DT_VCENTER);
    if (di.itemState & ODS_FOCUS) DrawFocusRect(dc, &t);
    // The DC came with the message, so its previous font is put back before returning.
    SelectObject(dc, old);
}

// The taller of font line and image decides, plus 2 pixels: a 13-pixel line with 16-pixel images
// gives 18. It reads no child handle, so it also works while the child is still being created.
int ItemHeight(const ExState& s) {
    return std::max(stdctl::FontLineHeight(s.font) + 2, ImageCy(s) + 2);
}

int Insert(HWND h, ExState& s, const COMBOBOXEXITEM* in) {
    if (!in || !s.combo) return -1;
    // A negative or too large index appends: with 3 items, both -1 and 7 become 3. The resolved
    // index is what the child, the notification and the caller get.
    int at = in->iItem < 0 || in->iItem > static_cast<INT_PTR>(s.items.size())
                 ? static_cast<int>(s.items.size())
                 : static_cast<int>(in->iItem);
    ExItem it;
    ApplyItem(it, *in);
    // The vector grows before the child does, so a row drawn during the child's insert already
    // finds its item.
    s.items.insert(s.items.begin() + at, it);
    std::string text = it.textCallback ? std::string() : it.text;
    SendMessage(s.combo, CB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text.c_str()));
    NMCOMBOBOXEX nm;
    nm.ceItem = *in;
    nm.ceItem.iItem = at;
    stdctl::NotifyParent(h, &nm.hdr, CBEN_INSERTITEM);
    return at;
}

// The parent is told first, while the item still exists, so it can release whatever the item's
// param refers to.
bool Delete(HWND h, ExState& s, int i) {
    if (i < 0 || i >= static_cast<int>(s.items.size())) return false;
    NMCOMBOBOXEX nm;
    nm.ceItem.mask = CBEIF_LPARAM;
    nm.ceItem.iItem = i;
    nm.ceItem.lParam = s.items[static_cast<std::size_t>(i)].param;
    stdctl::NotifyParent(h, &nm.hdr, CBEN_DELETEITEM);
    // The parent's handler may have destroyed the window or removed items, so state and index are
    // checked anew and the passed reference is no longer used.
    ExState* sp = ComboExStates().Find(h);
    if (!sp || i >= static_cast<int>(sp->items.size())) return false;
    sp->items.erase(sp->items.begin() + i);
    SendMessage(sp->combo, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
    return true;
}

bool GetItem(HWND h, ExState& s, COMBOBOXEXITEM* out) {
    if (!out) return false;
    int i = static_cast<int>(out->iItem);
    // Index -1 means the current selection. With nothing selected the child answers -1 too, and a
    // text request then falls through to the edit text below.
    if (i == -1) i = static_cast<int>(SendMessage(s.combo, CB_GETCURSEL, 0, 0));
    if (i < 0 || i >= static_cast<int>(s.items.size())) {
        // Item -1 of a drop-down box is the edit text.
        if (out->iItem == -1 && (out->mask & CBEIF_TEXT)) {
            stdctl::CopyOut(GetWindowTextString(s.combo), out->pszText, out->cchTextMax);
            return true;
        }
        return false;
    }
    const ExItem& it = s.items[static_cast<std::size_t>(i)];
    if (out->mask & CBEIF_TEXT) stdctl::CopyOut(TextOf(h, s, i), out->pszText, out->cchTextMax);
    if (out->mask & CBEIF_IMAGE) out->iImage = it.image;
    if (out->mask & CBEIF_SELECTEDIMAGE) out->iSelectedImage = it.selImage;
    if (out->mask & CBEIF_OVERLAY) out->iOverlay = it.overlay;
    if (out->mask & CBEIF_INDENT) out->iIndent = it.indent;
    if (out->mask & CBEIF_LPARAM) out->lParam = it.param;
    return true;
}

bool SetItem(ExState& s, const COMBOBOXEXITEM* in) {
    if (!in) return false;
    int i = static_cast<int>(in->iItem);
    // Index -1 with text replaces the child's window text and touches no item; without text it
    // fails the range check.
    if (i == -1 && (in->mask & CBEIF_TEXT) && in->pszText) {
        SetWindowText(s.combo, in->pszText);
        return true;
    }
    if (i < 0 || i >= static_cast<int>(s.items.size())) return false;
    ExItem& it = s.items[static_cast<std::size_t>(i)];
    ApplyItem(it, *in);
    if (in->mask & CBEIF_TEXT) {
        // A combo box has no message to replace a string, so the child's string is deleted and
        // inserted again at the same index. Deleting the selected string drops the selection, so
        // it must be read beforehand and set again afterwards. A callback item leaves an empty
        // string in the child.
        int sel = static_cast<int>(SendMessage(s.combo, CB_GETCURSEL, 0, 0));
        SendMessage(s.combo, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
        SendMessage(s.combo, CB_INSERTSTRING, static_cast<WPARAM>(i),
                    reinterpret_cast<LPARAM>(it.text.c_str()));
        if (sel == i) SendMessage(s.combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }
    InvalidateRect(s.combo, nullptr, TRUE);
    return true;
}

void Fit(HWND h, ExState& s) {
    if (!s.combo) return;
    RECT rc;
    GetClientRect(h, &rc);
    // The child fills the frame: its window is the closed box, its list a popup of its own.
    SetWindowPos(s.combo, nullptr, 0, 0, rc.right, rc.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT ExProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        // Creates the state that every later message relies on. Messages arriving before this or
        // after WM_NCDESTROY find none and get default handling.
        ComboExStates().Get(h);
        return DefWindowProc(h, msg, wp, lp);
    }
    ExState* sp = ComboExStates().Find(h);
    if (!sp) return DefWindowProc(h, msg, wp, lp);
    ExState& s = *sp;
    switch (msg) {
        case WM_CREATE: {
            DWORD own = stdctl::StyleOf(h);
            DWORD type = own & CBS_TYPEMASK;
            if (!type) type = CBS_DROPDOWN;
            // Owner drawing makes the child ask for each row, while CBS_HASSTRINGS lets it keep
            // the texts for its own string messages. A frame without a type bit becomes a
            // CBS_DROPDOWN box.
            DWORD st = WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS |
                       CBS_AUTOHSCROLL | type | (own & (CBS_NOINTEGRALHEIGHT | CBS_DISABLENOSCROLL));
            RECT rc;
            GetClientRect(h, &rc);
            s.combo = CreateWindowEx(0, kComboBoxClass, "", st, 0, 0, rc.right, rc.bottom, h,
                                     reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kComboId)), nullptr,
                                     nullptr);
            // Returning -1 makes the creation of the frame fail too.
            if (!s.combo) return -1;
            // Index -1 sets the height of the closed box's field and index 0 that of the list
            // rows; both must follow each font or image list change.
            SendMessage(s.combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), ItemHeight(s));
            SendMessage(s.combo, CB_SETITEMHEIGHT, 0, ItemHeight(s));
            return 0;
        }
        case WM_NCDESTROY:
            // The reference s is dead after this, so only default handling may follow.
            ComboExStates().Drop(h);
            break;
        case WM_ERASEBKGND:
        case WM_PAINT: {
            // The combo box inside paints everything: the frame only validates its own area.
            LRESULT r = 0;
            stdctl::HandlePaintMessages(
                h, msg, wp, [](HWND, HDC) {}, r);
            return r;
        }
        case WM_SIZE:
            Fit(h, s);
            return 0;
        case WM_SETFONT:
            s.font = reinterpret_cast<HFONT>(wp);
            if (s.combo) {
                SendMessage(s.combo, WM_SETFONT, wp, lp);
                SendMessage(s.combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), ItemHeight(s));
                SendMessage(s.combo, CB_SETITEMHEIGHT, 0, ItemHeight(s));
            }
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(s.font);
        case WM_SETFOCUS:
            if (s.combo) SetFocus(s.combo);
            return 0;
        case WM_ENABLE:
            if (s.combo) EnableWindow(s.combo, wp ? TRUE : FALSE);
            return 0;
        // The frame has no text of its own: its window text is the child's.
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
            return s.combo ? SendMessage(s.combo, msg, wp, lp) : 0;
        case WM_MEASUREITEM: {
            auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            if (mi) mi->itemHeight = static_cast<UINT>(ItemHeight(s));
            return TRUE;
        }
        case WM_DRAWITEM: {
            auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            if (di && di->CtlType == ODT_COMBOBOX) DrawItem(h, s, *di);
            return TRUE;
        }
        case WM_COMMAND:
            // Notifications are sent on under the frame's own id and handle, so the parent never
            // has to know the child.
            if (reinterpret_cast<HWND>(lp) == s.combo) {
                WORD code = HIWORD(static_cast<DWORD>(wp));
                // Typing sets the flag and picking a row clears it, before the parent is called,
                // so a CBEM_HASEDITCHANGED from its handler sees the new value.
                if (code == CBN_EDITCHANGE) s.editChanged = true;
                if (code == CBN_SELCHANGE) s.editChanged = false;
                if (HWND p = GetParent(h))
                    return SendMessage(p, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(stdctl::CtlId(h)), code),
                                       reinterpret_cast<LPARAM>(h));
                return 0;
            }
            break;
        case CBEM_INSERTITEMA:
            return Insert(h, s, reinterpret_cast<const COMBOBOXEXITEM*>(lp));
        case CBEM_SETIMAGELIST: {
            HIMAGELIST old = s.images;
            // The new list must be stored before the heights are computed. The old one goes back
            // to the caller.
            s.images = reinterpret_cast<HIMAGELIST>(lp);
            if (s.combo) {
                SendMessage(s.combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), ItemHeight(s));
                SendMessage(s.combo, CB_SETITEMHEIGHT, 0, ItemHeight(s));
                InvalidateRect(s.combo, nullptr, TRUE);
            }
            return reinterpret_cast<LRESULT>(old);
        }
        case CBEM_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(s.images);
        case CBEM_GETITEMA:
            return GetItem(h, s, reinterpret_cast<COMBOBOXEXITEM*>(lp)) ? TRUE : FALSE;
        case CBEM_SETITEMA:
            return SetItem(s, reinterpret_cast<const COMBOBOXEXITEM*>(lp)) ? TRUE : FALSE;
        // Shares its number with CB_DELETESTRING, so plain deletes land here too. Returns the
        // count left: 2 after deleting one of 3.
        case CBEM_DELETEITEM:
            return Delete(h, s, static_cast<int>(wp))
                       ? static_cast<LRESULT>(ComboExStates().Get(h).items.size())
                       : CB_ERR;
        case CBEM_GETCOMBOCONTROL:
            return reinterpret_cast<LRESULT>(s.combo);
        case CBEM_GETEDITCONTROL: {
            COMBOBOXINFO info;
            // If the child reports itself as the item window, it has no separate edit control and
            // the answer is 0.
            if (!s.combo || !GetComboBoxInfo(s.combo, &info) || info.hwndItem == s.combo) return 0;
            return reinterpret_cast<LRESULT>(info.hwndItem);
        }
        case CBEM_SETEXSTYLE:
        case CBEM_SETEXTENDEDSTYLE: {
            DWORD old = s.ex;
            // A zero mask, or the older CBEM_SETEXSTYLE, replaces all bits. With styles 0x3, mask
            // 0x1 and value 0 the result is 0x2.
            DWORD mask = msg == CBEM_SETEXTENDEDSTYLE && wp ? static_cast<DWORD>(wp) : ~DWORD{0};
            s.ex = (s.ex & ~mask) | (static_cast<DWORD>(lp) & mask);
            if (s.combo) InvalidateRect(s.combo, nullptr, TRUE);
            return old;
        }
        case CBEM_GETEXSTYLE:
            return s.ex;
        case CBEM_HASEDITCHANGED:
            return s.editChanged ? TRUE : FALSE;
        case CB_RESETCONTENT:
            // Goes through Delete from the last item down, so the parent hears of each one. The
            // loop stops once the state is gone, before s is read again.
            while (!s.items.empty()) {
                if (!Delete(h, s, static_cast<int>(s.items.size()) - 1)) break;
                if (!ComboExStates().Find(h)) return 0;
            }
            return CB_OKAY;
        case CB_ADDSTRING:
        case CB_INSERTSTRING: {
            COMBOBOXEXITEM it;
            it.mask = CBEIF_TEXT;
            it.iItem = msg == CB_ADDSTRING ? -1 : static_cast<INT_PTR>(wp);
            it.pszText = reinterpret_cast<LPSTR>(lp);
            return Insert(h, s, &it);
        }
        // Item data is answered from the vector, since param is not passed on to the child.
        case CB_GETITEMDATA: {
            int i = static_cast<int>(wp);
            return i >= 0 && i < static_cast<int>(s.items.size()) ? s.items[static_cast<std::size_t>(i)].param
                                                                  : CB_ERR;
        }
        case CB_SETITEMDATA: {
            int i = static_cast<int>(wp);
            if (i < 0 || i >= static_cast<int>(s.items.size())) return CB_ERR;
            s.items[static_cast<std::size_t>(i)].param = lp;
            return TRUE;
        }
        // Messages that add, remove or reset items are caught above; if they reached the child
        // directly, its indexes would no longer match the vector.
        default:
            // The rest of the combo box messages go to the child.
            if (msg >= CB_GETEDITSEL && msg <= CB_GETCOMBOBOXINFO && s.combo)
                return SendMessage(s.combo, msg, wp, lp);
            break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

}  // namespace

void RegisterComboBoxExClass() {
    // WM_CREATE builds its child from the plain combo box class, so that class is registered
    // first.
    RegisterComboBoxClass();
    stdctl::RegisterSystemClass(WC_COMBOBOXEX, &ExProc, CS_GLOBALCLASS);
}

}  // namespace win
