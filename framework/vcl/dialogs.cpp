/*
 * Runs the message, input, file, picture and colour dialogs. The message box calls go straight to
 * Application->MessageBox, while the input, message-form and colour dialogs build a TForm from
 * small private controls whose buttons close it through a modal result. The file dialogs instead
 * use a plain dialog window with standard child controls, driven by a replaced window procedure.
 * In the input, file and colour dialogs the user works on local copies, and the caller's value or
 * the component's properties are written only once the dialog is accepted.
 */
#include "framework/vcl/dialogs.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "framework/vcl/stdctrls.h"
#include "platform/controls/button.h"
#include "platform/controls/combobox.h"
#include "platform/controls/commctrl.h"
#include "platform/controls/dialog.h"
#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "platform/controls/static.h"

namespace fw {

using namespace win;

namespace {

// ---- The dialogs' own small controls -------------------------------------------------------------------

class TDlgLabel : public TGraphicControl {
    FW_CLASS(TDlgLabel, TGraphicControl)
public:
    explicit TDlgLabel(TComponent* owner) : TGraphicControl(owner) {}

protected:
    void Paint() override {
        RECT r = ClientRect();
        Canvas()->RequireHandle();
        SetBkMode(Canvas()->Handle(), TRANSPARENT);
        std::string t = GetText();
        DrawText(Canvas()->Handle(), t.c_str(), static_cast<int>(t.size()), &r,
                 DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
};

// A push button for the forms built here. Clicking it stores ModalResult in the parent form, which
// is what ends ShowModal; with mrNone the form stays open and just the inherited click runs.
// Default and Cancel decide whether Enter and Escape reach the button while another control has
// the focus.
class TDlgButton : public TCustomControl {
    FW_CLASS(TDlgButton, TCustomControl)
public:
    explicit TDlgButton(TComponent* owner) : TCustomControl(owner) {
        tabStop_ = true;
        width_ = 75;
        height_ = 25;
    }
    TModalResult ModalResult = mrNone;
    bool Default = false;
    bool Cancel = false;

    // The form's result is set before the inherited Click, so code run by that call already sees
    // the form as closing with this button's result.
    void Click() override {
        if (TCustomForm* f = GetParentForm()) {
            if (ModalResult != mrNone) f->SetModalResult(ModalResult);
        }
        TCustomControl::Click();
    }

    // Keyboard handling. Cases that return have dealt with the message themselves; those that
    // break still pass it to the base class.
    void Dispatch(TMessage& m) override {
        switch (m.Msg) {
            case CM_DIALOGKEY:
                // Enter works for the default button and also for a button that has the focus, but
                // Escape needs the Cancel flag. A disabled or hidden button does not take the key
                // and lets the base class see it.
                if ((m.WParam == VK_RETURN && (Default || Focused())) || (m.WParam == VK_ESCAPE && Cancel)) {
                    if (Enabled() && Visible()) {
                        Click();
                        // A result of 1 marks the key as handled.
                        m.Result = 1;
                        return;
                    }
                }
                break;
            case WM_GETDLGCODE:
                // Reports the button as default or not in the dialog-code form that the platform's
                // dialog keyboard handling asks for.
                m.Result = DLGC_BUTTON | (Default ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
                return;
            case WM_KEYDOWN:
                if (m.WParam == VK_SPACE) {
                    Click();
                    m.Result = 0;
                    return;
                }
                break;
            case CM_ENTER:
            case CM_EXIT:
                // Paint draws the focus rectangle from Focused(), so the button must be repainted
                // each time focus arrives or leaves.
                Invalidate();
                break;
            default:
                break;
        }
        TCustomControl::Dispatch(m);
    }

protected:
    void Paint() override {
        RECT r = ClientRect();
        DrawFrameControl(Canvas()->Handle(), &r, DFC_BUTTON, DFCS_BUTTONPUSH);
        Canvas()->RequireHandle();
        SetBkMode(Canvas()->Handle(), TRANSPARENT);
        std::string t = GetText();
        DrawText(Canvas()->Handle(), t.c_str(), static_cast<int>(t.size()), &r,
                 DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (Focused()) {
            // The focus rectangle sits 4 pixels inside the frame; r can be shrunk here because the
            // text has already been drawn with it.
            InflateRect(&r, -4, -4);
            DrawFocusRect(Canvas()->Handle(), &r);
        }
    }
};

// The name and prompt fields: the platform's edit, so they have a caret, a selection, the clipboard
// and the editing keys; the whole text is selected on entry, so typing replaces a suggested name.
class TDlgEdit : public TEdit {
    FW_CLASS(TDlgEdit, TEdit)
public:
    explicit TDlgEdit(TComponent* owner) : TEdit(owner) {}
    std::string Value() const { return Text(); }
    void SetValue(const std::string& v) {
        SetText(v);
        // A field that already has the focus gets no further entry event, so the new text is
        // selected here instead.
        if (Focused()) SelectAll();
    }
};

// Creates a control with the form as both owner and parent. The form frees it, so the returned
// pointer is good only while the form lives and must not be deleted by the caller. An empty
// caption skips SetCaption altogether. The parent is set last, when name and bounds are already in
// place.
template <class T>
T* Make(TCustomForm* form, const char* name, int l, int t, int w, int h, const std::string& caption = {}) {
    T* c = new T(form);
    c->SetName(name);
    c->SetBounds(l, t, w, h);
    if (!caption.empty()) c->SetCaption(caption);
    c->SetParent(form);
    return c;
}

// Builds an empty, centred, fixed-border form with no owner; the returned pointer is its sole
// owner. The size is that of the client area, so callers can lay out children without allowing for
// the frame.
std::unique_ptr<TForm> NewDialogForm(const std::string& caption, int clientWidth, int clientHeight) {
    auto f = std::make_unique<TForm>(nullptr);
    f->SetBorderStyle(bsDialog);
    f->SetBorderIcons(BorderIconBit(biSystemMenu));
    f->SetPosition(poScreenCenter);
    f->SetCaption(caption);
    f->SetClientSize(clientWidth, clientHeight);
    return f;
}

// Tells a typed mask such as *.log from a file name; OkClick uses the first to filter the list and
// the second to choose a file.
bool HasWildcard(const std::string& s) {
    return s.find_first_of("*?") != std::string::npos;
}

// Tests a name against masks separated by semicolons, ignoring blanks around each. For "*.cpp;
// *.h" the first pass takes characters 0 to 4, start moves to 6, and the second pass trims " *.h"
// to "*.h". Empty pieces match nothing, so an empty mask list gives false.
bool MatchesAnyMask(const std::string& name, const std::string& masks) {
    std::size_t start = 0;
    // The bound includes masks.size() so that the last piece is handled too; start then becomes
    // size + 1 and ends the loop.
    while (start <= masks.size()) {
        std::size_t end = masks.find(';', start);
        if (end == std::string::npos) end = masks.size();
        std::string m = Trim(masks.substr(start, end - start));
        // "*.*" is accepted outright, so it also covers names that contain no dot.
        if (!m.empty() && (m == "*.*" || m == "*" || MatchesMask(name, m))) return true;
        start = end + 1;
    }
    return false;
}

// One run of the open or save dialog: a dialog-class window made of the platform's standard
// controls (static texts, two list boxes, an edit, a drop-down list and two push buttons), so the
// window looks and is driven like the system's own file dialogs, and a skin that handles system
// dialogs handles this one child by child.
class FileDialogRun {
public:
    // Takes the starting state from the component, then creates the window. The window must come
    // last because building it reads the filters, the mask and the folder chosen here.
    FileDialogRun(TOpenDialog* owner, bool save, const std::string& title) : dlg_(owner), save_(save) {
        filters_ = TOpenDialog::ParseFilter(owner->Filter());
        if (filters_.empty()) filters_.push_back({win::texts::Get(win::texts::Text::AllFiles), "*.*"});
        // FilterIndex counts from 1 and may be out of range: with two filters, a value of 5
        // becomes 2 and selects filters_[1]. The fallback filter above guarantees at least one
        // entry, which the clamp needs.
        filterIndex_ = std::clamp(owner->FilterIndex(), 1, static_cast<int>(filters_.size()));
        mask_ = filters_[static_cast<std::size_t>(filterIndex_ - 1)].second;

        // The starting folder is InitialDir, else the folder of the current FileName, else the
        // current directory; a folder that does not exist also falls back to the current
        // directory.
        std::string start = owner->InitialDir();
        if (start.empty() && !owner->FileName().empty())
            start = ExtractFilePath(ExpandFileName(owner->FileName()));
        if (start.empty() || !DirectoryExists(start)) start = GetCurrentDir();
        dir_ = ExpandFileName(start);
        CreateDialogWindow(title);
    }
    // Takes the window down. The old procedure is put back only if this object's procedure is
    // still the installed one; if something else has replaced it since, that replacement is left
    // alone. proc_ captures this, so it must be retired before the object is gone.
    ~FileDialogRun() {
        // Without a window, proc_ and oldProc_ were never set, so they must not be read.
        if (window_ == nullptr) return;
        if (GetWindowProc(window_) == proc_) SetWindowProc(window_, oldProc_);
        RetireWndProc(proc_, oldProc_);
        DestroyWindow(window_);
    }
    FileDialogRun(const FileDialogRun&) = delete;
    FileDialogRun& operator=(const FileDialogRun&) = delete;

    // Runs the modal loop and copies the outcome to the component. On cancel, or when the window
    // could not be created, FileName, Files and FilterIndex keep their earlier values.
    bool Run() {
        if (window_ == nullptr) return false;
        const bool ok = RunModalDialog(window_) == IDOK;
        if (ok) {
            dlg_->SetFileName(result_);
            // Files always mirrors the result as a single entry.
            dlg_->Files()->Clear();
            dlg_->Files()->Add(result_);
            dlg_->SetFilterIndex(filterIndex_);
        }
        return ok;
    }

private:
    static constexpr int kClientWidth = 496;
    static constexpr int kClientHeight = 310;

    HWND Item(int id) const { return GetDlgItem(window_, id); }

    // Creates the window, replaces its procedure, adds the child controls and fills them. The size
    // constants describe the client area, so the outer size is worked out from the styles first.
    void CreateDialogWindow(const std::string& title) {
        RegisterStandardControls();
        EnsureDialogClass();
        const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | DS_MODALFRAME;
        const DWORD exStyle = WS_EX_DLGMODALFRAME;
        RECT frame{0, 0, kClientWidth, kClientHeight};
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
        const int w = frame.right - frame.left, h = frame.bottom - frame.top;
        // Over the window it is opened from, else in the middle of the work area; kept on it.
        const RECT area = Screen != nullptr
                              ? Screen->WorkAreaRect()
                              : RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        // With no visible active window the dialog is centred in the work area and gets no owner
        // window.
        RECT over = area;
        HWND from = GetActiveWindow();
        if (from != nullptr && IsWindowVisible(from))
            GetWindowRect(from, &over);
        else
            from = nullptr;
        // Centres the dialog and then pushes it back into the work area. With a work area from 0
        // to 1024, a width of 500 and a parent from 900 to 1100, the centred left edge is 750 and
        // is clamped to 524. The inner max keeps the upper bound from falling below the lower one
        // when the dialog is wider than the area.
        const int l = std::clamp<int>(over.left + (over.right - over.left - w) / 2, area.left,
                                      std::max<int>(area.left, area.right - w));
        const int t = std::clamp<int>(over.top + (over.bottom - over.top - h) / 2, area.top,
                                      std::max<int>(area.top, area.bottom - h));
        window_ = CreateWindowEx(exStyle, kDialogClass, title.c_str(), style, l, t, w, h, from, nullptr,
                                 nullptr, nullptr);
        if (window_ == nullptr) return;
        // The previous procedure must be known before the new one is installed, since Proc
        // forwards to it whatever it does not handle.
        oldProc_ = GetWindowProc(window_);
        proc_ =
            MakeWndProc([this](HWND wnd, UINT msg, WPARAM wp, LPARAM lp) { return Proc(wnd, msg, wp, lp); });
        SetWindowProc(window_, proc_);

        // Made in the tab order: the name field first.
        auto make = [&](const char* cls, const std::string& text, DWORD childStyle, DWORD childEx, int x,
                        int y, int cw, int ch, int id) {
            return CreateWindowEx(childEx, cls, text.c_str(), WS_CHILD | WS_VISIBLE | childStyle, x, y, cw,
                                  ch, window_, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr,
                                  nullptr);
        };
        const DWORD label = SS_LEFT | SS_NOPREFIX;
        // There is no sorting style here: the list boxes must keep the order of folders_ and
        // files_, because a selected row is used as an index into those vectors.
        const DWORD list = WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
        make(kEditClass, "", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 80, 248, 320, 21, fdiFileName);
        make(kListBoxClass, "", list, WS_EX_CLIENTEDGE, 8, 28, 180, 210, fdiFolderList);
        make(kListBoxClass, "", list, WS_EX_CLIENTEDGE, 196, 28, 292, 210, fdiFileList);
        // The file types as a drop-down list, as the platform's file dialogs show them.
        HWND types = make(kComboBoxClass, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 80, 276, 320, 21,
                          fdiFilterList);
        make(kButtonClass, win::texts::Get(save_ ? win::texts::Text::Save : win::texts::Text::Open),
             WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 410, 246, 78, 25, IDOK);
        make(kButtonClass, win::texts::Get(win::texts::Text::Cancel), WS_TABSTOP | BS_PUSHBUTTON, 0, 410, 276,
             78, 25, IDCANCEL);
        make(kStaticClass, dir_, label, 0, 8, 6, 480, 18, fdiFolderLabel);
        make(kStaticClass, win::texts::Get(win::texts::Text::FileName), label, 0, 8, 251, 70, 18,
             fdiFileNameLabel);
        make(kStaticClass, win::texts::Get(win::texts::Text::FilesOfType), label, 0, 8, 279, 70, 18,
             fdiFilterLabel);
        for (const auto& f : filters_)
            SendMessage(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.first.c_str()));
        // The combo box counts from 0 and filterIndex_ from 1. The mask for this entry was already
        // chosen in the constructor.
        SendMessage(types, CB_SETCURSEL, static_cast<WPARAM>(filterIndex_ - 1), 0);
        if (!dlg_->FileName().empty()) SetName(ExtractFileName(dlg_->FileName()));
        // Not focused directly: Proc hands the focus to this control when the dialog window itself
        // receives it.
        focus_ = Item(fdiFileName);
        Refresh();
    }

    // The window procedure of the dialog. A message is either answered here with 0 or passed on to
    // the procedure that was installed before.
    LRESULT Proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
        switch (msg) {
            case WM_ACTIVATE:
                // The control with the focus gets it back when the dialog is active again.
                if (LOWORD(static_cast<DWORD>(wp)) == WA_INACTIVE) {
                    // Only a child of this dialog is remembered, so focus that already lies in
                    // another window cannot replace the stored control.
                    if (HWND f = GetFocus(); f != nullptr && IsChild(wnd, f)) focus_ = f;
                }
                break;
            case WM_SETFOCUS:
                // The remembered control may have been destroyed or disabled in the meantime; then
                // the message goes to the old procedure instead.
                if (focus_ != nullptr && IsWindow(focus_) && IsWindowEnabled(focus_)) {
                    SetFocus(focus_);
                    return 0;
                }
                break;
            case WM_COMMAND:
                if (Command(LOWORD(static_cast<DWORD>(wp)), HIWORD(static_cast<DWORD>(wp)))) return 0;
                break;
            default:
                break;
        }
        return CallWindowProc(oldProc_, wnd, msg, wp, lp);
    }

    // True when the command was handled here.
    bool Command(int id, int code) {
        switch (id) {
            case IDOK:
                if (code == BN_CLICKED) OkClick();
                return true;
            case fdiFolderList:
                if (code == LBN_DBLCLK) OpenChosenFolder();
                return true;
            case fdiFileList:
                if (code == LBN_SELCHANGE) FileSelected();
                if (code == LBN_DBLCLK) {
                    // The name is copied to the edit first because OkClick reads the chosen file
                    // from there, not from the list.
                    FileSelected();
                    OkClick();
                }
                return true;
            case fdiFilterList:
                if (code == CBN_SELCHANGE) FilterChanged();
                return true;
            case fdiFileName:
                // The whole name is selected on entry, so typing replaces a suggested name.
                if (code == EN_SETFOCUS) SendMessage(Item(fdiFileName), EM_SETSEL, 0, -1);
                return true;
            default:
                return false;  // IDCANCEL and the rest: the dialog's own handling
        }
    }

    std::string Name() const { return GetWindowTextString(Item(fdiFileName)); }
    // Replaces the text of the name field. When the field has the focus the text is selected at
    // once; otherwise that happens on the next EN_SETFOCUS.
    void SetName(const std::string& v) {
        HWND edit = Item(fdiFileName);
        SetWindowText(edit, v.c_str());
        if (GetFocus() == edit) SendMessage(edit, EM_SETSEL, 0, -1);
    }

    // Replaces all rows of a list box in the order of items. Redrawing is off during the change,
    // so a long folder does not repaint row by row, and the list is invalidated once at the end.
    static void Fill(HWND list, const std::vector<std::string>& items) {
        SendMessage(list, WM_SETREDRAW, FALSE, 0);
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        for (const std::string& s : items)
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
        SendMessage(list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list, nullptr, TRUE);
    }

    // Reads dir_ again and rebuilds both lists from it and mask_. Call it after changing either of
    // them, or the lists no longer show the current state. The mask applies to files only; folders
    // are listed whatever their names match.
    void Refresh() {
        SetWindowText(Item(fdiFolderLabel), dir_.c_str());
        std::vector<std::string> dirs, files;
        // Errors are collected in ec instead of being thrown. A folder that cannot be read ends
        // the loop, and the lists show what was gathered up to then.
        std::error_code ec;
        std::filesystem::path p(dir_);
        // The root has no folder above it, so it gets no ".." entry.
        if (p.has_parent_path() && p != p.root_path()) dirs.push_back("..");
        for (std::filesystem::directory_iterator
                 it(p, std::filesystem::directory_options::skip_permission_denied, ec),
             end;
             !ec && it != end; it.increment(ec)) {
            std::string n = it->path().filename().string();
            // Names that begin with a dot are left out of both lists.
            if (n.empty() || n[0] == '.') continue;
            // A separate error code keeps a failed check of one entry from ending the whole loop;
            // such an entry is treated as a file.
            std::error_code ec2;
            if (it->is_directory(ec2))
                dirs.push_back(n);
            else if (MatchesAnyMask(n, mask_))
                files.push_back(n);
        }
        // Sorting starts after ".." when it is present, so that entry stays in the first row. With
        // "..", "src" and "Doc" only the last two are compared.
        std::sort(dirs.begin() + (dirs.empty() || dirs[0] != ".." ? 0 : 1), dirs.end(),
                  [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
        std::sort(files.begin(), files.end(),
                  [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
        // The vectors and the list boxes are replaced together, which keeps row i of each list
        // equal to element i of its vector.
        folders_ = std::move(dirs);
        files_ = std::move(files);
        Fill(Item(fdiFolderList), folders_);
        Fill(Item(fdiFileList), files_);
    }

    // The selected row as an index that is valid for items, or -1. With no selection the list box
    // itself answers with a negative value, which the range test catches.
    static int Chosen(HWND list, const std::vector<std::string>& items) {
        const auto i = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
        return i >= 0 && i < static_cast<int>(items.size()) ? i : -1;
    }

    // Enters the folder selected in the folder list; without a selection nothing happens.
    void OpenChosenFolder() {
        const int i = Chosen(Item(fdiFolderList), folders_);
        if (i < 0) return;
        // This refers to an element of folders_, which Refresh replaces, so it must not be used
        // after that call; target is built before then.
        const std::string& sub = folders_[static_cast<std::size_t>(i)];
        std::string target = sub == ".." ? std::filesystem::path(dir_).parent_path().string()
                                         : IncludeTrailingPathDelimiter(dir_) + sub;
        // The folder may have disappeared since the list was filled; then the dialog stays where
        // it is.
        if (!DirectoryExists(target)) return;
        dir_ = ExpandFileName(target);
        Refresh();
    }
    void FileSelected() {
        const int i = Chosen(Item(fdiFileList), files_);
        if (i >= 0) SetName(files_[static_cast<std::size_t>(i)]);
    }
    // Switches to the chosen filter and lists the folder again. This also replaces a mask that was
    // typed into the name field.
    void FilterChanged() {
        const auto index = static_cast<int>(SendMessage(Item(fdiFilterList), CB_GETCURSEL, 0, 0));
        if (index < 0 || index >= static_cast<int>(filters_.size())) return;
        // Stored counting from 1, as FilterIndex is, so Run can hand it back unchanged.
        filterIndex_ = index + 1;
        mask_ = filters_[static_cast<std::size_t>(index)].second;
        Refresh();
    }

    // Decides what the typed name means, in this order: empty, mask, folder, file. Only a file
    // that passes the checks required by the options ends the dialog; every other path returns
    // with the window still open.
    void OkClick() {
        // Enter in the folder list opens the chosen folder.
        if (GetFocus() == Item(fdiFolderList)) {
            OpenChosenFolder();
            return;
        }
        std::string name = Trim(Name());
        if (name.empty()) {
            MessageBeep(0);
            return;
        }
        if (HasWildcard(name)) {
            // The typed mask filters the list in place of the selected filter's mask, while
            // filterIndex_ stays as it was. The field is cleared, ready for a file name.
            mask_ = name;
            SetName("");
            Refresh();
            return;
        }
        // A name that starts with a slash is taken as a full path; anything else is relative to
        // the folder shown.
        std::string full = name[0] == '/' ? name : IncludeTrailingPathDelimiter(dir_) + name;
        // Tested before the default extension is added, so typing a folder's name opens that
        // folder and does not turn it into a file name.
        if (DirectoryExists(full)) {
            dir_ = ExpandFileName(full);
            SetName("");
            Refresh();
            return;
        }
        std::string ext = dlg_->DefaultExt();
        // DefaultExt may be given with or without its dot: ".txt" and "txt" both turn "report"
        // into "report.txt".
        if (!ext.empty() && ext[0] == '.') ext = ext.substr(1);
        // The extension is added only to a name that has none. When opening, an existing file
        // called "report" is taken as it is; when saving, the extension is added even then.
        if (!ext.empty() && ExtractFileExt(name).empty() && (save_ || !FileExists(full))) full += "." + ext;
        full = ExpandFileName(full);
        const TOpenOptions o = dlg_->Options();
        const std::string title = GetWindowTextString(window_);
        // The folder has to exist for every save, and for an open if either the path or the file
        // must exist.
        if ((o & OpenOption(ofPathMustExist)) || (o & OpenOption(ofFileMustExist)) || save_) {
            if (!DirectoryExists(ExtractFilePath(full))) {
                win::MessageBox(window_, (full + win::texts::Get(win::texts::Text::PathMissing)).c_str(),
                                title.c_str(), MB_OK | MB_ICONWARNING);
                return;
            }
        }
        if (!save_ && (o & OpenOption(ofFileMustExist)) && !FileExists(full)) {
            win::MessageBox(window_, (full + win::texts::Get(win::texts::Text::FileMissing)).c_str(),
                            title.c_str(), MB_OK | MB_ICONWARNING);
            return;
        }
        // Asked last, once the path is final, so the question names the file that would really be
        // replaced. Any answer but Yes leaves the dialog open for another name.
        if (save_ && (o & OpenOption(ofOverwritePrompt)) && FileExists(full)) {
            const int r =
                win::MessageBox(window_, (full + win::texts::Get(win::texts::Text::ReplaceFile)).c_str(),
                                title.c_str(), MB_YESNO | MB_ICONWARNING);
            if (r != IDYES) return;
        }
        // The result has to be stored before the dialog ends, because Run reads it as soon as the
        // modal loop returns IDOK.
        result_ = full;
        EndDialog(window_, IDOK);
    }

    TOpenDialog* dlg_;
    bool save_;
    // Pairs of the label shown in the drop-down list and its masks; never empty once the
    // constructor has filled it.
    std::vector<std::pair<std::string, std::string>> filters_;
    // Counts from 1, like the component's property.
    int filterIndex_ = 1;
    // The masks in force: those of the selected filter, or the mask last typed into the name
    // field.
    std::string mask_;
    std::string dir_;
    std::string result_;
    // The rows of the folder list box, in the same order, with ".." first where present.
    std::vector<std::string> folders_;
    std::vector<std::string> files_;
    HWND window_ = nullptr;
    // The control to focus when the dialog window gets the focus.
    HWND focus_ = nullptr;
    WNDPROC oldProc_;
    WNDPROC proc_;
};
}  // namespace

// ---- Message dialogs -------------------------------------------------------------------------------------

void ShowMessage(const std::string& msg) {
    InitApplicationObjects();
    Application->MessageBox(msg, Application->Title(), MB_OK);
}

// Shows a platform message box for a set of buttons. The message box knows only fixed
// combinations, so the set is mapped to one of them; CreateMessageDialog below builds a form with
// exactly the requested buttons. The last parameter is not used.
int MessageDlg(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons, int) {
    InitApplicationObjects();
    static const char* const kCaptions[] = {"Warning", "Error", "Information", "Confirm"};
    static const UINT kIcons[] = {MB_ICONWARNING, MB_ICONERROR, MB_ICONINFORMATION, MB_ICONQUESTION, 0};
    // The type is the index into both tables, so their order must follow the enumeration. A custom
    // type has no caption of its own and takes the application's title.
    std::string caption = type == mtCustom ? Application->Title() : kCaptions[type];
    auto has = [&](TMsgDlgBtn b) { return (buttons & MsgDlgButton(b)) != 0; };
    // The larger combinations are tested first: Yes, No and Cancel together give MB_YESNOCANCEL
    // and never reach the later Cancel test. A set that meets none of the tests keeps MB_OK.
    UINT flags = MB_OK;
    if (has(mbYes) && has(mbNo))
        flags = has(mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
    else if (has(mbAbort) || (has(mbRetry) && has(mbIgnore)))
        flags = MB_ABORTRETRYIGNORE;
    else if (has(mbRetry))
        flags = MB_RETRYCANCEL;
    else if (has(mbCancel))
        flags = has(mbOK) ? MB_OKCANCEL : MB_OKCANCEL;
    return Application->MessageBox(msg, caption, flags | kIcons[type]);
}

// Asks for one line of text. value supplies the initial text and is overwritten only when the form
// closes with mrOk; on any other result it is untouched and the function returns false.
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
    InitApplicationObjects();
    auto form = NewDialogForm(caption, 320, 96);
    form->SetName("InputQueryForm");
    Make<TDlgLabel>(form.get(), "Prompt", 8, 8, 304, 18, prompt);
    auto* edit = Make<TDlgEdit>(form.get(), "Edit", 8, 30, 304, 21);
    edit->SetValue(value);
    auto* ok =
        Make<TDlgButton>(form.get(), "OKButton", 156, 62, 75, 25, win::texts::Get(win::texts::Text::Ok));
    auto* cancel = Make<TDlgButton>(form.get(), "CancelButton", 237, 62, 75, 25,
                                    win::texts::Get(win::texts::Text::Cancel));
    ok->Default = true;
    ok->ModalResult = mrOk;
    cancel->Cancel = true;
    cancel->ModalResult = mrCancel;
    form->SetActiveControl(edit);
    if (form->ShowModal() != mrOk) return false;
    // The edit belongs to the form, so its text must be copied before the form is destroyed on
    // return.
    value = edit->Value();
    return true;
}

// InputQuery leaves v alone on cancel, so the caller then gets defaultValue back and cannot tell
// cancelling from accepting the default.
std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue) {
    std::string v = defaultValue;
    InputQuery(caption, prompt, v);
    return v;
}

// ---- File dialogs ----------------------------------------------------------------------------------------

TOpenDialog::TOpenDialog(TComponent* owner) : TCommonDialog(owner), files_(std::make_unique<TStringList>()) {}

// Splits the filter at its bars and pairs the parts as label and mask. "Text|*.txt|All|*.*" gives
// {Text, *.txt} and {All, *.*}. An empty filter gives an empty result, for which the file dialog
// supplies its own entry.
std::vector<std::pair<std::string, std::string>> TOpenDialog::ParseFilter(const std::string& filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= filter.size() && !filter.empty()) {
        std::size_t bar = filter.find('|', start);
        if (bar == std::string::npos) bar = filter.size();
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<std::pair<std::string, std::string>> r;
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        // A last part with no partner serves as both label and mask, so the filter "*.txt" alone
        // still works.
        std::string mask = i + 1 < parts.size() ? parts[i + 1] : parts[i];
        // Pairs with a blank mask are dropped, which moves the later entries up and so changes the
        // FilterIndex that refers to them.
        if (Trim(mask).empty()) continue;
        r.push_back({parts[i], mask});
    }
    return r;
}

// Runs the dialog between OnShow and OnClose. FileDialogRun reads the component's properties in
// its constructor, so changes made by an OnShow handler still take effect. OnClose is called after
// cancelling too, when an accepted result is already stored in the component.
bool TOpenDialog::Execute() {
    InitApplicationObjects();
    OnShow(this);
    FileDialogRun run(this, IsSaveDialog(), title_.empty() ? DefaultTitle() : title_);
    bool ok = run.Run();
    OnClose(this);
    return ok;
}

void TOpenDialog::Publish(TPublisher<TOpenDialog>& p) {
    p.Str("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt);
    p.Str("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName);
    p.Str("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter);
    p.Int("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).SetDefault(1);
    p.Str("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir);
    p.Str("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle);
    p.Set("Options",
          {"ofReadOnly",         "ofOverwritePrompt",    "ofHideReadOnly",        "ofNoChangeDir",
           "ofShowHelp",         "ofNoValidate",         "ofAllowMultiSelect",    "ofExtensionDifferent",
           "ofPathMustExist",    "ofFileMustExist",      "ofCreatePrompt",        "ofShareAware",
           "ofNoReadOnlyReturn", "ofNoTestFileCreate",   "ofNoNetworkButton",     "ofNoLongNames",
           "ofOldStyleDialog",   "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing",
           "ofDontAddToRecent",  "ofForceShowHidden"},
          &TOpenDialog::Options, &TOpenDialog::SetOptions)
        .SetDefault(static_cast<std::int64_t>(OpenOption(ofHideReadOnly) | OpenOption(ofEnableSizing)));
}

void TSaveDialog::Publish(TPublisher<TSaveDialog>&) {}

}  // namespace fw

namespace fw {

// ---- The message form ------------------------------------------------------------------------------------

std::unique_ptr<TForm> CreateMessageDialog(const std::string& msg, TMsgDlgType type, TMsgDlgButtons buttons) {
    InitApplicationObjects();
    static const char* const kCaptions[] = {"Warning", "Error", "Information", "Confirm"};
    struct ButtonKind {
        TMsgDlgBtn button;
        const char* name;
        const char* caption;
        TModalResult result;
    };
    // The table outlives the call, which lets the list of shown buttons hold pointers into it.
    // Help has the result mrNone, so clicking it does not close the form.
    static const ButtonKind kButtons[] = {
        {mbYes, "Yes", "&Yes", mrYes},
        {mbNo, "No", "&No", mrNo},
        {mbOK, "OK", "OK", mrOk},
        {mbCancel, "Cancel", "Cancel", mrCancel},
        {mbAbort, "Abort", "&Abort", mrAbort},
        {mbRetry, "Retry", "&Retry", mrRetry},
        {mbIgnore, "Ignore", "&Ignore", mrIgnore},
        {mbAll, "All", "&All", mrAll},
        {mbNoToAll, "NoToAll", "N&o to All", mrNoToAll},
        {mbYesToAll, "YesToAll", "Yes to &All", mrYesToAll},
        {mbHelp, "Help", "&Help", mrNone},
    };
    std::vector<const ButtonKind*> shown;
    for (const ButtonKind& b : kButtons)
        if (buttons & MsgDlgButton(b.button)) shown.push_back(&b);
    const int n = static_cast<int>(shown.size());
    // Buttons are 75 wide with gaps of 8. Three of them take 3 * 75 + 2 * 8 = 241, so the form
    // keeps its minimum of 320; five take 407 and widen it to 423. The max covers an empty set.
    const int buttonsWidth = n * 75 + std::max(0, n - 1) * 8;
    const int width = std::max(buttonsWidth + 16, 320);
    auto form = NewDialogForm(type == mtCustom ? Application->Title() : kCaptions[type], width, 80);
    form->SetName("MessageForm");
    Make<TDlgLabel>(form.get(), "Message", 8, 12, width - 16, 20, msg);
    // Centres the row: with three buttons in 320 pixels they start at 39, 122 and 205.
    int x = (width - buttonsWidth) / 2;
    bool first = true;
    for (const ButtonKind* b : shown) {
        auto* button = Make<TDlgButton>(form.get(), b->name, x, 44, 75, 25, b->caption);
        button->ModalResult = b->result;
        // Enter goes to the first button, unless that is Help, which would not close the form.
        button->Default = first && b->button != mbHelp;
        // Escape goes to Cancel, or to No when the set has no Cancel, so two buttons never both
        // claim it.
        button->Cancel = b->button == mbCancel || (b->button == mbNo && !(buttons & MsgDlgButton(mbCancel)));
        first = false;
        x += 83;
    }
    return form;
}

// ---- Picture dialogs -------------------------------------------------------------------------------------

TOpenPictureDialog::TOpenPictureDialog(TComponent* owner) : TOpenDialog(owner) {
    SetFilter(TPicture::GraphicFilter());
}

TSavePictureDialog::TSavePictureDialog(TComponent* owner) : TSaveDialog(owner) {
    SetFilter(TPicture::GraphicFilter());
}

// ---- The colour dialog -----------------------------------------------------------------------------------

namespace {

// The swatches of the colour dialog: 8 columns of 20-pixel cells, the chosen one framed.
class TDlgColorGrid : public TCustomControl {
    FW_CLASS(TDlgColorGrid, TCustomControl)
public:
    explicit TDlgColorGrid(TComponent* owner) : TCustomControl(owner) {}
    std::vector<TColor> Colors;
    // Index into Colors of the framed cell, or -1 when none is chosen.
    int Selected = -1;
    TNotifyEvent OnPick;

    static constexpr int kCell = 24;
    // Turns a point into a colour index. With cells of 24, the point (50, 30) is column 2 of row
    // 1, so index 10. Points right of the eighth column or past the last colour give -1.
    int IndexAt(int x, int y) const {
        // Needed because integer division rounds towards zero: without it, x = -5 would count as
        // column 0.
        if (x < 0 || y < 0) return -1;
        int i = (y / kCell) * 8 + x / kCell;
        return x / kCell < 8 && i < static_cast<int>(Colors.size()) ? i : -1;
    }

protected:
    void Paint() override {
        HDC dc = Canvas()->Handle();
        for (int i = 0; i < static_cast<int>(Colors.size()); ++i) {
            // The swatch is inset by 2 on each side; the frame of the selected cell grows it back
            // to the full 24 pixels, so the frame does not cover the colour.
            RECT r{(i % 8) * kCell + 2, (i / 8) * kCell + 2, (i % 8) * kCell + kCell - 2,
                   (i / 8) * kCell + kCell - 2};
            HBRUSH b = CreateSolidBrush(ColorToRGB(Colors[static_cast<std::size_t>(i)]));
            FillRect(dc, &r, b);
            DeleteObject(b);
            if (i == Selected) {
                RECT f{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2};
                DrawFocusRect(dc, &f);
            }
        }
    }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
        TCustomControl::MouseDown(button, shift, x, y);
        int i = IndexAt(x, y);
        if (i < 0) return;
        // Must be set before OnPick, because the handler uses it to look up the colour.
        Selected = i;
        Invalidate();
        OnPick(this);
    }
};

// Reads exactly six hex digits, in either case, as red, green, blue. Failure returns black, so
// callers have to check ok to tell it from a real black. "FF8000" is read as 0xFF8000 and returned
// as 0x000080FF.
TColor HexToColor(const std::string& s, bool* ok) {
    *ok = false;
    if (s.size() != 6) return clBlack;
    unsigned v = 0;
    for (char c : s) {
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        if (d < 0) return clBlack;
        v = v * 16 + static_cast<unsigned>(d);
    }
    *ok = true;
    // RRGGBB -> 0x00BBGGRR
    return static_cast<TColor>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
}

}  // namespace

TColorDialog::TColorDialog(TComponent* owner) : TCommonDialog(owner) {}

// The fixed palette, built on the first call and shared by later ones. The table is written as
// red, green, blue, while TColor keeps red in the lowest byte, so the outer bytes are swapped:
// 0xFF8080 becomes 0x008080FF.
const std::vector<TColor>& TColorDialog::BasicColors() {
    static const std::vector<TColor> colors = [] {
        // Six rows of eight: the hues at three strengths, then the greys.
        static const unsigned rgb[48] = {0xFF8080, 0xFFFF80, 0x80FF80, 0x00FF80, 0x80FFFF, 0x0080FF, 0xFF80C0,
                                         0xFF80FF, 0xFF0000, 0xFFFF00, 0x80FF00, 0x00FF40, 0x00FFFF, 0x0080C0,
                                         0x8080C0, 0xFF00FF, 0x804040, 0xFF8040, 0x00FF00, 0x008080, 0x004080,
                                         0x8080FF, 0x800040, 0xFF0080, 0x800000, 0xFF8000, 0x008000, 0x008040,
                                         0x0000FF, 0x0000A0, 0x800080, 0x8000FF, 0x400000, 0x804000, 0x004000,
                                         0x004040, 0x000080, 0x000040, 0x400040, 0x400080, 0x000000, 0x808000,
                                         0x808040, 0x808080, 0x408080, 0xC0C0C0, 0x400040, 0xFFFFFF};
        std::vector<TColor> v;
        for (unsigned c : rgb)
            v.push_back(static_cast<TColor>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)));
        return v;
    }();
    return colors;
}

// Shows the basic and custom swatches and stores the picked colour only on OK. The working colour
// starts as the current one, so accepting without a pick changes nothing.
bool TColorDialog::Execute() {
    InitApplicationObjects();
    auto form = NewDialogForm("Color", 8 * TDlgColorGrid::kCell + 16, 6 * TDlgColorGrid::kCell + 120);
    form->SetName("ColorDialogForm");
    auto* basic = Make<TDlgColorGrid>(form.get(), "BasicColors", 8, 8, 8 * TDlgColorGrid::kCell,
                                      6 * TDlgColorGrid::kCell);
    basic->Colors = BasicColors();
    auto* custom = Make<TDlgColorGrid>(form.get(), "CustomColors", 8, 6 * TDlgColorGrid::kCell + 16,
                                       8 * TDlgColorGrid::kCell, 2 * TDlgColorGrid::kCell);
    // Two rows of eight are available, so at most 16 entries are used. An entry that is not six
    // hex digits is shown as white, which keeps the later ones in their places.
    for (int i = 0; i < customColors_->Count() && i < 16; ++i) {
        bool ok = false;
        TColor c = HexToColor(customColors_->Get(i), &ok);
        custom->Colors.push_back(ok ? c : clWhite);
    }
    TColor chosen = color_;
    // Frames the current colour if the palette has it. The loop does not stop at a match, so the
    // last one wins: 0x400040 is in the table at 38 and 46, and 46 is framed.
    for (std::size_t i = 0; i < basic->Colors.size(); ++i)
        if (basic->Colors[i] == ColorToRGB(color_)) basic->Selected = static_cast<int>(i);
    // Joins the two grids into one choice: a pick in one clears the frame in the other and copies
    // the colour to chosen. It holds plain pointers to the controls and to a local variable, so it
    // must stay alive for as long as the form can report picks.
    struct Picker {
        TDlgColorGrid* basic;
        TDlgColorGrid* custom;
        TColor* chosen;
        void Pick(TObject* sender) {
            auto* grid = static_cast<TDlgColorGrid*>(sender);
            TDlgColorGrid* other = grid == basic ? custom : basic;
            other->Selected = -1;
            other->Invalidate();
            *chosen = grid->Colors[static_cast<std::size_t>(grid->Selected)];
        }
    } picker{basic, custom, &chosen};
    basic->OnPick = TNotifyEvent(&picker, &Picker::Pick);
    custom->OnPick = TNotifyEvent(&picker, &Picker::Pick);
    // The custom grid ends at 208, so the buttons start at 224 and end at 249, inside the client
    // height of 264.
    const int by = 8 * TDlgColorGrid::kCell + 32;
    auto* ok = Make<TDlgButton>(form.get(), "OKButton", 8, by, 75, 25, win::texts::Get(win::texts::Text::Ok));
    auto* cancel = Make<TDlgButton>(form.get(), "CancelButton", 91, by, 75, 25,
                                    win::texts::Get(win::texts::Text::Cancel));
    ok->Default = true;
    ok->ModalResult = mrOk;
    cancel->Cancel = true;
    cancel->ModalResult = mrCancel;
    DoShow();
    const bool accepted = form->ShowModal() == mrOk;
    DoClose();
    if (accepted) color_ = chosen;
    return accepted;
}

}  // namespace fw
