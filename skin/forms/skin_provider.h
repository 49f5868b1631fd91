// The skin provider of a form: the component that has the form's frame painted from the skin.
//
// It exists once per form and owns the form's skin state (section "FORM", control-type code 224),
// the title buttons, the skinned system menu and the objects the frame needs. A live provider
// replaces the form's WindowProc with its own procedure from construction to destruction; while
// it exists the form is in the registry of skinned forms (skin/core/skinned_forms.h), so skin
// commands reach it, and the form answers SKC_GETPROVIDER with it and SKC_ISSKINNED with 1.
//
// The constructor refuses (EAbort) an owner that is not a form and, in the designer, a second
// provider on one form; a refused constructor leaves the form exactly as it was. A run-time
// provider (the second constructor) made for a form that already has a designed provider stays
// inert; a designed provider replaces a run-time one. Whichever of form and provider goes first,
// the form's procedure is given back and no global keeps pointing at the provider.
//
// The geometry of the frame (borders, caption, menu lines, client offset, title buttons, icon,
// grip) and the non-client hit test are computed here, from the window's style, the system
// metrics and the loaded skin's values.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/rtl/classes.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/stdctrls.h"
#include "skin/core/common_data.h"
#include "skin/core/form_states.h"
#include "skin/core/skin_host.h"
#include "skin/forms/animations.h"
#include "skin/forms/title_buttons.h"

namespace fw {
class TBitmap;
}  // namespace fw

namespace skin {

class TsSkinManager;
class TsSystemMenu;
class TmvBorderForm;
class TmvThreadedTimer;
class TsMDIForm;
class TmvCtrlAdapter;
class TmvScrollWnd;
struct TsMaskData;

// Frees the provider's scroll handler through TmvMainWnd::DestroyHandler.
struct TsScrollHandlerFree {
    void operator()(TmvScrollWnd* Handler) const;
};

// Asked before a control is attached to the control adapter: CanBeAdded false keeps it unskinned,
// SkinSection may name another section.
using TAddItemEvent = fw::TMethod<void(fw::TComponent* Item, bool& CanBeAdded, std::string& SkinSection)>;
// Asked first by the hit test of the extended-border window; a Result other than 0 stands.
using TmvNCHitTest = fw::TMethod<void(fw::TMessage& Message)>;
// Fired after a show, hide or skin-change animation of the form.
using TmvAfterAnimation = fw::TMethod<void(TmvAnimEvent Animation)>;

enum TsGripMode { gmNone, gmRightBottom };
enum TsResizeMode { rmStandard, rmBorder };

// Texts of the two refusals of the constructor.
extern const char* const sProviderFormsOnly;
extern const char* const sProviderOnlyOne;

// Hit-test codes of the buttons of a maximized MDI child shown in the parent's menu line.
constexpr int HTCHILDCLOSE = 101;
constexpr int HTCHILDMAX = 102;
constexpr int HTCHILDMIN = 103;
// User title button number i answers 1000 + i.
constexpr int HTUDBTN = 1000;

class TsSkinProvider : public fw::TComponent, public TsSkinHost {
    FW_CLASS(TsSkinProvider, fw::TComponent)
public:
    // The designed provider: AOwner must be a form (EAbort otherwise); in the designer a form
    // takes only one provider.
    explicit TsSkinProvider(fw::TComponent* AOwner);
    // The run-time provider made by the window-skinning services: its initialisation waits for
    // the form's first show, hit test or frame paint. The flag is not used.
    TsSkinProvider(fw::TComponent* AOwner, bool RunTime);
    ~TsSkinProvider() override;

    // ---- Published properties ----
    bool AllowExtBorders = true;
    bool AllowBlendOnMoving = true;
    fw::TAlignment CaptionAlignment = fw::taLeftJustify;
    TsGripMode GripMode = gmNone;
    bool MakeSkinMenu = false;
    std::string MenuLineSkin;
    TsResizeMode ResizeMode = rmStandard;
    bool ScreenSnap = false;
    int SnapBuffer = 10;
    bool ShowAppIcon = true;
    std::string TitleSkin;
    bool UseGlobalColor = true;
    TmvAddedTitle* AddedTitle() const { return addedTitle_.get(); }
    TsTitleButtons* TitleButtons() const { return titleButtons_.get(); }
    TsTitleIcon* TitleIcon() const { return titleIcon_.get(); }
    TsCommonData* SkinData() const { return skinData_.get(); }
    bool DrawNonClientArea() const { return drawNonClientArea_; }
    void SetDrawNonClientArea(bool Value);
    fw::TCustomForm* Form() const { return HostForm; }
    // The skin host: a form's provider, skinning Form().
    bool IsFormProvider() const override { return true; }
    fw::TCustomForm* SkinnedForm() const override { return HostForm; }

    // ---- Life cycle ----
    void AfterConstruction();
    void Loaded() override;
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;
    // Prepares the provider for a form whose window exists; does nothing on an inert or deferred
    // provider, without a manager or before the form has a window. Safe to call repeatedly.
    void PrepareForm();
    // The form's colour follows the skin's global colour when UseGlobalColor asks for it and the
    // form is neither being created nor read.
    void ApplyGlobalColor();
    // The full initialisation of a live skinned form.
    void LoadInit();
    // The cache bitmap no longer matches the form's size.
    bool FormChanged() const;
    void HookMDI(bool Active);
    virtual void AdapterCreate();
    void AdapterRemove();
    void SendToAdapter(fw::TMessage& Message);
    // Frees the fade animations of every title button.
    void KillAnimations();
    // Skin commands sent to the provider itself rather than to its form's window.
    void DsgnWndProc(fw::TMessage& Message) override;
    // Strips (Skin true) or gives back (false) the form's WS_SYSMENU style.
    void CheckSysMenu(bool Skin);
    // Tells the skin editor which window to preview (a program started with "/mvpreview"): once,
    // for the main form (or the first form shown when there is none).
    void AnnouncePreviewForm(win::HWND Handle);
    // The hot caption element (0 or -1: none); the painter repaints it.
    void SetHotHT(int HitCode, bool Repaint = true);

    // The form's window procedure while the provider is live.
    void NewWndProc(fw::TMessage& Message);
    // The non-client hit-test code of the screen point in the message's LParam.
    int HTProcess(fw::TMessage& Message);

    // Shows the skinned system menu (or the window's own one without skinned popups) at a screen point.
    void DropSysMenu(int X, int Y);
    // Begin and end the outline drag of the border resize mode.
    void StartMove(int X, int Y);
    void StopMove(int X, int Y);

    // ---- Metrics ----
    int CaptionHeight(bool CheckSkin = true) const;
    int BorderWidth(bool CheckSkin = true) const;
    int BorderHeight(bool CheckSkin = true) const;
    int ButtonHeight() const;
    int SysButtonWidth(const TsCaptionButton& Btn) const;
    int SmallButtonWidth() const;
    int SmallButtonHeight() const;
    int SysButtonsCount() const;
    int BarWidth(int MaskIndex) const;
    int TitleBtnsWidth() const;
    int UserButtonWidth(const TsTitleButton& Button) const;
    int MenuHeight() const;
    bool MenuBarSkinnable() const;
    int GetLinesCount();
    int HeaderHeight() const;
    int OffsetX() const;
    int OffsetY();
    // Thickness of the scroll handler's vertical (horizontal) bar while it is shown, else 0: the
    // bars lie between the frame and the client area.
    int ScrollBarWidth() const;
    int ScrollBarHeight() const;
    // P (relative to the window) lies in the square where both shown scroll bars meet.
    bool InScrollBarsCorner(win::POINT P) const;
    int CaptionWidth() const;
    win::POINT FormLeftTop() const;
    win::POINT CursorToPoint(int X, int Y) const;
    // The caption shows an icon: a single or sizeable frame, ShowAppIcon, and a system menu (the
    // window's own, or the one the provider took away while skinned).
    bool IconVisible() const;
    int IconWidth() const;
    int IconHeight() const;
    win::RECT IconRect() const;
    win::POINT RBGripPoint(int MaskIndex) const;
    bool MDIButtonsNeeded() const;
    int MaxTitleOffset() const;
    std::string TitleSkinSection() const;
    int TitleSkinIndex();
    // The manager's shadow margins with extended borders, else empty.
    win::RECT ShadowSize() const;

    // ---- Frame painting (frame_paint.cpp, title_buttons.cpp, menu_line.cpp) ----
    // Rebuilds the frame image in the skin data's cache bitmap when its background is stale.
    void PaintAll();
    // Repaints a stale cache, then copies the frame strips to DC (a window DC).
    void PaintCaption(win::HDC DC);
    // The answer to WM_NCPAINT.
    void MV_WMNCPaint();
    fw::TColor FormColor() const;
    void SaveBGForBtns(bool Full);
    void RestoreBtnsBG();
    void DrawAppIcon();
    // The caption text (and the added title) into the cache, above CaptionBottom.
    void PaintCaptionText(int CaptionBottom);
    // The client area from the cache into DC (client coordinates).
    void PaintForm(win::HDC DC, bool SendUpdated);
    void MV_WMEraseBkGnd(win::HDC DC);
    void OurPaintHandler(fw::TMessage& Message);
    // The menu line step of PaintAll.
    void PaintMenuLine(const TCacheInfo& CI, int State);
    bool MenuPresent() const;
    void RepaintMenuItem(fw::TMenuItem* Item, win::RECT R, fw::TOwnerDrawState State);
    // Where an item of the menu line at R (in the cache's coordinates with InCache, else in the
    // window's) stands in MenuBarBmp; false while there is no menu-line image.
    bool MenuBarItemPlace(win::RECT R, bool InCache, win::POINT& Place);
    void RepaintMenu();
    bool UpdateMenu();
    void InitMenuItems(bool A);
    // Title buttons.
    void UpdateIconsIndexes();
    void PaintBorderIcons();
    void RepaintButton(int HitCode);
    void SetPressedHT(int HitCode);
    // The button record of a hit-test code, or null.
    TsCaptionButton* ButtonOf(int HitCode);
    bool ButtonPressed = false;
    // The hint window of the hot user button, or null.
    std::unique_ptr<fw::TWinControl> HintWindow;
    // What the cached caption text glows were made from (with ActiveTextGlow, InactiveTextGlow).
    std::string ActiveTextGlowKey, InactiveTextGlowKey;
    // The caption window that covers the caption while the system would draw its own.
    void ShowCaptionCover(bool WholeForm);
    void HideCaptionCover();
    void CaptFormPaint(fw::TObject* Sender);
    void NewCaptFormProc(fw::TMessage& Message);
    std::unique_ptr<fw::TForm> CaptionWindow;
    fw::TWndMethod SavedCaptionWndProc;
    // Setters that change what the frame shows.
    void SetCaptionAlignment(fw::TAlignment Value);
    void SetShowAppIcon(bool Value);
    void SetTitleButtons(const TsTitleButtons& Value);
    void SetUseGlobalColor(bool Value);
    void SetTitleSkin(const std::string& Value);
    void SetMenuLineSkin(const std::string& Value);
    // The OnPaint of the child-icon form: the right end of the first menu line, where a maximized
    // MDI child's icon and buttons stand.
    void MdiIcoFormPaint(fw::TObject* Sender);
    // Draws the outline of the border resize mode at (X, Y) (moving) or at the sized outline
    // (sizing); drawing it twice erases it.
    void DrawFormBorder(int X, int Y);
    // Attaches the handler of the skinned form's own scroll bars (an AutoScroll form) or, on an
    // unskinned form, detaches it.
    void UpdateScrollHandler();
    void FreeScrollHandler();

    // ---- Fields ----
    std::vector<win::RECT> RegionRects;
    bool RegionDirty = true;
    int HotHitCode = 0;
    std::unique_ptr<fw::TBitmap> WorkBmp;
    bool RepaintControls = false;
    // While this form's paint handler is inside BeginPaint: the erase that BeginPaint sends on the
    // paint's own DC leaves its work to the paint, which covers the whole client area with the
    // same image; the DC it left (null when none) tells the paint whether it owes that work.
    bool PaintBeginning = false;
    win::HDC EraseLeftToPaint = nullptr;
    bool SysMenuStripped = false;
    bool FirstPaintDone = false;
    int UserButtonMask = -1;
    int RedrawLocks = 0;
    bool MDIHookPending = false;
    bool MenusReady = false;
    std::unique_ptr<fw::TBitmap> ActiveTextGlow;
    std::unique_ptr<fw::TBitmap> InactiveTextGlow;
    std::unique_ptr<fw::TBitmap> CoverImage;
    win::RECT SavedBounds{};
    TsCaptionButton MinButton, MaxButton, CloseButton, HelpButton;
    TsCaptionButton MDIMinButton, MDIMaxButton, MDICloseButton;
    win::RECT LastClientRect{};
    bool SysCaptionTaller = false;
    int TitleSectionIndex = -1;
    int CaptionSectionIndex = -1;
    bool DeferredInit = false;
    bool Inert = false;
    bool CompositionOn = false;
    bool InMenuLoop = false;
    bool ShowAnimating = false;
    bool HideAnimating = false;
    bool ShowPending = false;
    // Set while the form routes a wheel turn: the box's handling may send the wheel back to it.
    bool RoutingWheel = false;
    // What runs on the form right now (animations, blend on moving, a skin change, activation).
    TsFormStates StateBits;
    bool ShowingRegion = false;
    // The form was made layered (all but transparent) for its show animation, which undoes it.
    bool LayeredForShow = false;
    bool MenuDirty = true;
    bool ActiveState = false;
    std::unique_ptr<fw::TBitmap> MenuBarBmp;
    fw::TCustomForm* HostForm = nullptr;
    int MenuLineCount = -1;
    std::unique_ptr<TsSystemMenu> SysMenu;
    // The extended-border window, null without extended borders.
    std::unique_ptr<TmvBorderForm> ExBorder;
    // The handler of the form's own skinned scroll bars, null when none. Freed like any handler
    // that somebody may have subclassed after: it may stay as a pass-through.
    std::unique_ptr<TmvScrollWnd, TsScrollHandlerFree> ScrollHandler;
    // The running form animation (minimize/restore or blend on moving), null when none.
    std::unique_ptr<TmvThreadedTimer> AnimTimer;
    // The MDI client support of an MDI parent, null otherwise.
    std::unique_ptr<TsMDIForm> MDISupport;
    // The screenshot window laid over the form while it repaints, null when none.
    std::unique_ptr<fw::TForm> CoverWindow;
    // The adapter of the form's standard and foreign controls, null while the form is not skinned.
    std::unique_ptr<TmvCtrlAdapter> CtrlAdapter;
    TAddItemEvent OnSkinItem;
    TmvNCHitTest OnExtHitTest;
    TmvAfterAnimation OnAfterAnimation;
    static void Publish(fw::TPublisher<TsSkinProvider>& p);
    // Extended borders as Value says (the manager's ExtendedBorders, or false): made for a form
    // that qualifies, freed otherwise.
    void InitExBorders(bool Value);
    // The setter of AllowExtBorders.
    void SetAllowExtBorders(bool Value);

private:
    friend struct FormMessages;
    friend struct FormMessagesImpl;
    struct RunTimeTag {};
    TsSkinProvider(fw::TComponent* AOwner, RunTimeTag);
    void RunAfterConstruction(bool Deferred);
    void Unhook();
    bool Designing() const { return HasState(fw::csDesigning); }
    bool FormDestroying() const;
    bool IsSkinned() const;
    bool Iconic() const;
    bool Zoomed() const;
    TsSkinManager* Manager() const;
    bool IsMDIChild() const;
    bool IsMDIParent() const;
    win::DWORD Style() const;
    const TsMaskData* Mask(int Index) const;
    int TitleButtonAt(win::POINT P) const;
    // Stages of the window procedure.
    bool CommandsInEveryState(fw::TMessage& Message);
    void UnskinnedProc(fw::TMessage& Message);
    void SkinnedCommand(fw::TMessage& Message);
    void SkinnedProc(fw::TMessage& Message);
    [[gnu::noinline]] void FollowWithBorder();
    void RemoveSkin(fw::TMessage& Message);
    void NewSkinUnskinned();
    void RefreshSkin(fw::TMessage& Message);
    void AnswerBGInfo(TmvBGInfo& Info);
    void CallSaved(fw::TMessage& Message);
    // Steps of PaintAll (frame_paint.cpp).
    struct FrameLayout;
    void CreateFrameImage(int W, int H);
    bool MenuLineWaitsForUpdate() const;
    void PaintFrameParts(const FrameLayout& L);
    void PaintFrameBackground(const FrameLayout& L);
    void PaintTitleBar(const FrameLayout& L, const TCacheInfo& CI, int CaptHeight);
    void PaintMdiArea(const FrameLayout& L);
    void PaintFrameShadow(const FrameLayout& L, const TCacheInfo& CI, int CaptHeight, bool NcArea);
    void PaintFormHandlerIntoFrame();

    std::unique_ptr<TsCommonData> skinData_;
    std::unique_ptr<TmvAddedTitle> addedTitle_;
    std::unique_ptr<TsTitleIcon> titleIcon_;
    std::unique_ptr<TsTitleButtons> titleButtons_;
    bool drawNonClientArea_ = true;
    bool hooked_ = false;
    fw::TWndMethod savedWndProc_;
};

// ---- Frame metrics of a window (also used by the dialog handler) ----
int SysBorderWidth(win::HWND Wnd, const TmvBorderForm* BorderForm, bool CheckSkin);
int SysBorderHeight(win::HWND Wnd, const TmvBorderForm* BorderForm, bool CheckSkin);
int SysCaptHeight(fw::TCustomForm* Form);
int SkinTitleHeight(const TmvBorderForm* BorderForm);
int SkinBorderWidth(const TmvBorderForm* BorderForm);
int DiffTitle(const TmvBorderForm* BorderForm);
int DiffBorder(const TmvBorderForm* BorderForm);
win::POINT SkinMenuOffset(const TsSkinProvider* Provider);
bool BigButtons(const TsSkinProvider* Provider);
bool HaveBorder(const TsSkinProvider* Provider);
bool HasSizingFrame(win::HWND Wnd);
bool IsBorderUnchanged(int MaskIndex, const TsSkinManager* Manager);
bool IsGripVisible(const TsSkinProvider* Provider);
bool InAnimation(const TsSkinProvider* Provider);
int GetWindowWidth(win::HWND Wnd);
int GetWindowHeight(win::HWND Wnd);
int GetClientWidth(win::HWND Wnd);
int GetClientHeight(win::HWND Wnd);
int SmallIconSize(int H);

}  // namespace skin
