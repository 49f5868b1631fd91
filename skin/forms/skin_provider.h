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
// the form's procedure is given back and no global keeps pointing at the provider. The provider sits
// in the form's WindowProc through a method slot (TmvMethodSlot): freed while somebody subclassed the
// form after it (a program's own WindowProc, or the form's scroll handler left in such a chain), it
// stays in that chain as a pass-through to the method it replaced, and the chain is left whole.
//
// The geometry of the frame (borders, caption, menu lines, client offset, title buttons, icon,
// grip) and the non-client hit test are computed here, from the window's style, the system
// metrics and the loaded skin's values.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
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
#include "skin/graphics/mask_paint.h"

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
class TmvMethodSlot;
struct TsMaskData;

/// Frees the provider's scroll handler through TmvMainWnd::DestroyHandler.
struct TsScrollHandlerFree {
    /// Frees `Handler` the safe way (it may stay as a pass-through while it is on the stack).
    void operator()(TmvScrollWnd* Handler) const;
};

/// Asked before a control is attached to the control adapter: CanBeAdded false keeps it unskinned,
/// SkinSection may name another section.
using TAddItemEvent = fw::TMethod<void(fw::TComponent* Item, bool& CanBeAdded, std::string& SkinSection)>;
/// Asked first by the hit test of the extended-border window; a Result other than 0 stands.
using TmvNCHitTest = fw::TMethod<void(fw::TMessage& Message)>;
/// Fired after a show, hide or skin-change animation of the form.
using TmvAfterAnimation = fw::TMethod<void(TmvAnimEvent Animation)>;

/// Whether a sizeable skinned form shows a size grip in its bottom right corner.
enum TsGripMode { gmNone, gmRightBottom };
/// How a skinned form is moved and sized: live (rmStandard) or by an outline drawn while the mouse
/// moves, the form following when the button is released (rmBorder).
enum TsResizeMode { rmStandard, rmBorder };

/// Texts of the two refusals of the constructor.
extern const char* const sProviderFormsOnly;
/// The refusal of a second provider on one form in the designer.
extern const char* const sProviderOnlyOne;

/// Hit-test codes of the buttons of a maximized MDI child shown in the parent's menu line.
constexpr int HTCHILDCLOSE = 101;
/// The maximize (restore) button of a maximized MDI child in the parent's menu line.
constexpr int HTCHILDMAX = 102;
/// The minimize button of a maximized MDI child in the parent's menu line.
constexpr int HTCHILDMIN = 103;
/// User title button number i answers 1000 + i.
constexpr int HTUDBTN = 1000;

/// The skin provider of a form: put one on a form to have its frame, caption, title buttons, menu bar
/// and client background painted from the skin, and its standard and foreign controls skinned.
/// A program makes it with the form as owner, after the form's other components (`new
/// skin::TsSkinProvider(this)` in the form's constructor); it lives as long as the form, or until it is
/// freed, and then gives the form back its own window procedure. One provider a form; without a skin
/// manager (or with an inactive one) the form keeps its platform look. The properties below change what
/// the frame shows; the members after them are the provider's own machinery, public for the library's
/// window handlers, animations and tests.
class TsSkinProvider : public fw::TComponent, public TsSkinHost {
    FW_CLASS(TsSkinProvider, fw::TComponent)
public:
    /// The designed provider: AOwner must be a form (EAbort otherwise); in the designer a form
    /// takes only one provider.
    explicit TsSkinProvider(fw::TComponent* AOwner);
    /// The run-time provider made by the window-skinning services: its initialisation waits for
    /// the form's first show, hit test or frame paint. The flag is not used.
    TsSkinProvider(fw::TComponent* AOwner, bool RunTime);
    /// Gives the form back its window procedure, frees the frame's windows and takes the form out of the
    /// registry of skinned forms.
    ~TsSkinProvider() override;

    // ---- Published properties ----
    /// Whether this form gets the skin's extended, shadowed borders when the manager's ExtendedBorders is
    /// on (SetAllowExtBorders makes or frees them at once).
    bool AllowExtBorders = true;
    /// Whether the form is shown half transparent while it is dragged (with extended borders).
    bool AllowBlendOnMoving = true;
    /// Where the caption text stands in the title bar: left, centred or right (SetCaptionAlignment
    /// repaints).
    fw::TAlignment CaptionAlignment = fw::taLeftJustify;
    /// Whether a sizeable form shows a size grip in its bottom right corner.
    TsGripMode GripMode = gmNone;
    /// Adds a skin-selection submenu, listing the available skins, to the top of the form's system menu.
    bool MakeSkinMenu = false;
    /// The skin section that paints the form's menu bar (empty: the skin's own, MAINMENU;
    /// SetMenuLineSkin repaints).
    std::string MenuLineSkin;
    /// Whether the form follows the mouse when it is moved or sized, or an outline does.
    TsResizeMode ResizeMode = rmStandard;
    /// Whether a dragged form snaps to the screen's edges when it comes within SnapBuffer pixels.
    bool ScreenSnap = false;
    /// How near, in pixels, a dragged form must come to a screen edge to snap to it (ScreenSnap).
    int SnapBuffer = 10;
    /// Whether the caption shows the form's icon (SetShowAppIcon repaints).
    bool ShowAppIcon = true;
    /// The skin section that paints the title bar (empty: the skin's own; SetTitleSkin repaints).
    std::string TitleSkin;
    /// Whether the form's colour follows the skin's global colour (SetUseGlobalColor applies it).
    bool UseGlobalColor = true;
    /// A second caption text after the form's own, with its own font (a program's state, say).
    TmvAddedTitle* AddedTitle() const { return addedTitle_.get(); }
    /// The program's own buttons in the title bar, beside the system buttons, each with an image, a hint
    /// and click events.
    TsTitleButtons* TitleButtons() const { return titleButtons_.get(); }
    /// An image of the program's own shown in the caption in place of the form's icon.
    TsTitleIcon* TitleIcon() const { return titleIcon_.get(); }
    /// The form's skin state: its section (FORM unless SkinSection says otherwise) and the frame's cache.
    TsCommonData* SkinData() const { return skinData_.get(); }
    /// Whether the provider paints the frame (true by default); false leaves the platform's frame and skins
    /// only the client area and the controls.
    ///@{
    bool DrawNonClientArea() const { return drawNonClientArea_; }
    void SetDrawNonClientArea(bool Value);
    ///@}
    /// The form this provider skins.
    fw::TCustomForm* Form() const { return HostForm; }
    /// The skin host: a form's provider, skinning Form().
    bool IsFormProvider() const override { return true; }
    /// The form this provider skins (the skin host's question).
    fw::TCustomForm* SkinnedForm() const override { return HostForm; }

    // ---- Life cycle ----
    /// Hooks the form's window procedure and registers the form once the provider is built (the
    /// constructor runs it).
    void AfterConstruction();
    /// Called after a form description set the properties: prepares the form for the skin.
    void Loaded() override;
    /// Forgets the images and components the provider refers to when they are freed.
    void Notification(fw::TComponent* AComponent, fw::TOperation Operation) override;
    /// Prepares the provider for a form whose window exists; does nothing on an inert or deferred
    /// provider, without a manager or before the form has a window. Safe to call repeatedly.
    void PrepareForm();
    /// The form's colour follows the skin's global colour when UseGlobalColor asks for it and the
    /// form is neither being created nor read.
    void ApplyGlobalColor();
    /// The full initialisation of a live skinned form.
    void LoadInit();
    /// The cache bitmap no longer matches the form's size.
    bool FormChanged() const;
    /// Installs (true) or removes (false) the skinning of an MDI parent's client area.
    void HookMDI(bool Active);
    /// Makes the control adapter that skins the form's standard and foreign controls.
    virtual void AdapterCreate();
    /// Frees the control adapter: the form's standard controls get their platform look again.
    void AdapterRemove();
    /// Passes a skin command to every control the adapter skins.
    void SendToAdapter(fw::TMessage& Message);
    /// Frees the fade animations of every title button.
    void KillAnimations();
    /// Skin commands sent to the provider itself rather than to its form's window.
    void DsgnWndProc(fw::TMessage& Message) override;
    /// Strips (Skin true) or gives back (false) the form's WS_SYSMENU style.
    void CheckSysMenu(bool Skin);
    /// Tells the skin editor which window to preview (a program started with "/mvpreview"): once,
    /// for the main form (or the first form shown when there is none).
    void AnnouncePreviewForm(win::HWND Handle);
    /// The hot caption element (0 or -1: none); the painter repaints it.
    void SetHotHT(int HitCode, bool Repaint = true);

    /// The form's window procedure while the provider is live.
    void NewWndProc(fw::TMessage& Message);
    /// The non-client hit-test code of the screen point in the message's LParam.
    int HTProcess(fw::TMessage& Message);

    /// Shows the skinned system menu (or the window's own one without skinned popups) at a screen point.
    void DropSysMenu(int X, int Y);
    /// Begin and end the outline drag of the border resize mode.
    void StartMove(int X, int Y);
    /// Ends the outline drag at (X, Y): the form takes the outline's place and size.
    void StopMove(int X, int Y);

    // ---- Metrics ----
    /// The height of the title bar in pixels: the skin's, or the system's with `CheckSkin` false or
    /// without a skin.
    int CaptionHeight(bool CheckSkin = true) const;
    /// The width of the frame's left and right borders in pixels (the skin's unless `CheckSkin` is false).
    int BorderWidth(bool CheckSkin = true) const;
    /// The height of the frame's top and bottom borders in pixels (the skin's unless `CheckSkin` is false).
    int BorderHeight(bool CheckSkin = true) const;
    /// The height of the title bar's system buttons.
    int ButtonHeight() const;
    /// The width of one system button of the title bar, from its image in the skin.
    int SysButtonWidth(const TsCaptionButton& Btn) const;
    /// The width of the small buttons of a tool window's title bar or of a maximized MDI child.
    int SmallButtonWidth() const;
    /// The height of the small buttons of a tool window's title bar or of a maximized MDI child.
    int SmallButtonHeight() const;
    /// How many system buttons the title bar shows (close, maximize, minimize, help).
    int SysButtonsCount() const;
    /// The width of a button bar image of the skin, one state's part (0 without the image).
    int BarWidth(int MaskIndex) const;
    /// The width the system buttons take in the title bar, gaps included.
    int TitleBtnsWidth() const;
    /// The width of one of the program's title buttons.
    int UserButtonWidth(const TsTitleButton& Button) const;
    /// The height of one line of the form's menu bar (0 without a menu).
    int MenuHeight() const;
    /// Whether the form's menu bar is painted by the skin.
    bool MenuBarSkinnable() const;
    /// How many lines the form's menu bar takes at the form's present width.
    int GetLinesCount();
    /// The height of everything above the client area: border, title bar and menu lines.
    int HeaderHeight() const;
    /// How far the client area stands from the window's left edge, in pixels.
    int OffsetX() const;
    /// How far the client area stands from the window's top edge, in pixels.
    int OffsetY();
    /// Thickness of the scroll handler's vertical (horizontal) bar while it is shown, else 0: the
    /// bars lie between the frame and the client area.
    int ScrollBarWidth() const;
    /// Thickness of the horizontal scroll bar while it is shown, else 0.
    int ScrollBarHeight() const;
    /// P (relative to the window) lies in the square where both shown scroll bars meet.
    bool InScrollBarsCorner(win::POINT P) const;
    /// The width of the title bar's text area: the window less the icon and the buttons.
    int CaptionWidth() const;
    /// The form's top left corner on the screen.
    win::POINT FormLeftTop() const;
    /// A screen point as a point relative to the window.
    win::POINT CursorToPoint(int X, int Y) const;
    /// The caption shows an icon: a single or sizeable frame, ShowAppIcon, and a system menu (the
    /// window's own, or the one the provider took away while skinned).
    bool IconVisible() const;
    /// The width the caption's icon is drawn at.
    int IconWidth() const;
    /// The height the caption's icon is drawn at.
    int IconHeight() const;
    /// Where the caption's icon stands, relative to the window.
    win::RECT IconRect() const;
    /// Where the size grip image `MaskIndex` stands, relative to the window.
    win::POINT RBGripPoint(int MaskIndex) const;
    /// Whether a maximized MDI child's buttons show in this MDI parent's menu bar.
    bool MDIButtonsNeeded() const;
    /// How far a maximized form's title bar is moved so that its outer border lies off the screen.
    int MaxTitleOffset() const;
    /// The section that paints the title bar: TitleSkin, else the skin's own for this kind of form.
    std::string TitleSkinSection() const;
    /// The index of TitleSkinSection in the loaded skin (-1 without one).
    int TitleSkinIndex();
    /// The manager's shadow margins with extended borders, else empty.
    win::RECT ShadowSize() const;

    /// ---- Frame painting (frame_paint.cpp, title_buttons.cpp, menu_line.cpp) ----
    /// Rebuilds the frame image in the skin data's cache bitmap when its background is stale. False
    /// when the form's paint handler, raised into the image, freed this provider (with its form or
    /// alone): nothing of it may be touched then.
    [[nodiscard]] bool PaintAll();
    /// Repaints a stale cache, then copies the frame strips to DC (a window DC). False when the
    /// repaint freed this provider (see PaintAll).
    [[nodiscard]] bool PaintCaption(win::HDC DC);
    /// The answer to WM_NCPAINT. False when it freed this provider (see PaintAll).
    [[nodiscard]] bool MV_WMNCPaint();
    /// The colour of the client area: the skin's, or the form's own without UseGlobalColor.
    fw::TColor FormColor() const;
    /// Whether the frame image's body (the client area's background) is painted differently in
    /// the active and the inactive look: a change of activation must then repaint the client area,
    /// which shows the body copied from the image.
    bool BodyDiffersByActivation();
    /// Drops the frame image kept of the other activation state (see TakeImageOfState), if any.
    void DropStateImage();
    /// Keeps the title bar under the title buttons, so that a button can be repainted over it alone
    /// (`Full`: every button).
    void SaveBGForBtns(bool Full);
    /// Puts the kept background back under the title buttons.
    void RestoreBtnsBG();
    /// Draws the caption's icon into the frame image.
    void DrawAppIcon();
    /// The caption text (and the added title) into the cache, above CaptionBottom.
    void PaintCaptionText(int CaptionBottom);
    /// A new caption text painted into the frame image over the title bar as the last whole build
    /// left it, and only the part of the caption it changes put on DC (the window's DC). False,
    /// with the window untouched, where the frame must be built whole for it.
    [[nodiscard]] bool RepaintCaptionTextOnly(win::HDC DC);
    /// The client area from the cache into DC (client coordinates), with the graphic controls over
    /// it unless WithGraphicControls is false (a caller that paints them itself afterwards). False
    /// when it freed this provider (see PaintAll).
    [[nodiscard]] bool PaintForm(win::HDC DC, bool SendUpdated, bool WithGraphicControls = true);
    /// The answer to WM_ERASEBKGND: the client background from the skin into DC. False when it
    /// freed this provider (see PaintAll).
    [[nodiscard]] bool MV_WMEraseBkGnd(win::HDC DC);
    /// The answer to WM_PAINT of the skinned form. False when it freed this provider (see PaintAll).
    [[nodiscard]] bool OurPaintHandler(fw::TMessage& Message);
    /// The menu line step of PaintAll.
    void PaintMenuLine(const TCacheInfo& CI, int State);
    /// Whether the form has a menu bar that shows.
    bool MenuPresent() const;
    /// Repaints one item of the menu bar at R in the state given (hot, selected…).
    void RepaintMenuItem(fw::TMenuItem* Item, win::RECT R, fw::TOwnerDrawState State);
    /// Where an item of the menu line at R (in the cache's coordinates with InCache, else in the
    /// window's) stands in MenuBarBmp; false while there is no menu-line image.
    bool MenuBarItemPlace(win::RECT R, bool InCache, win::POINT& Place);
    /// Repaints the whole menu bar.
    void RepaintMenu();
    /// Brings the menu bar's image up to date with the menu's items; true when it changed.
    bool UpdateMenu();
    /// Makes the menu's items owner-drawn so the skin paints them (true) or gives them back (false).
    void InitMenuItems(bool A);
    // Title buttons.
    /// Looks up the images of the system buttons in the loaded skin.
    void UpdateIconsIndexes();
    /// Paints the title bar's buttons into the frame image.
    void PaintBorderIcons();
    /// Repaints the title button that answers the hit-test code, in its present state.
    void RepaintButton(int HitCode);
    /// Shows the title button of a hit-test code as pressed (0: none).
    void SetPressedHT(int HitCode);
    /// The button record of a hit-test code, or null.
    TsCaptionButton* ButtonOf(int HitCode);
    /// True while a title button is held down.
    bool ButtonPressed = false;
    /// The hint window of the hot user button, or null.
    std::unique_ptr<fw::TWinControl> HintWindow;
    ///@{
    /// What the cached caption text glows were made from (with ActiveTextGlow, InactiveTextGlow).
    std::string ActiveTextGlowKey, InactiveTextGlowKey;
    ///@}
    /// The caption window that covers the caption while the system would draw its own.
    void ShowCaptionCover(bool WholeForm);
    /// Frees the caption cover window.
    void HideCaptionCover();
    /// The OnPaint of the caption cover window: paints the skinned caption over the system's.
    void CaptFormPaint(fw::TObject* Sender);
    /// The window procedure of the caption cover window.
    void NewCaptFormProc(fw::TMessage& Message);
    /// The caption cover window, null while none shows.
    std::unique_ptr<fw::TForm> CaptionWindow;
    /// The caption cover window's own procedure, called after NewCaptFormProc.
    fw::TWndMethod SavedCaptionWndProc;
    /// Setters that change what the frame shows.
    void SetCaptionAlignment(fw::TAlignment Value);
    /// Shows or hides the caption's icon and repaints the frame.
    void SetShowAppIcon(bool Value);
    /// Replaces the program's title buttons with copies of `Value`'s.
    void SetTitleButtons(const TsTitleButtons& Value);
    /// Lets the form's colour follow the skin's global colour (true) or keeps the form's own.
    void SetUseGlobalColor(bool Value);
    /// Paints the title bar with another section of the skin (empty: the skin's own).
    void SetTitleSkin(const std::string& Value);
    /// Paints the menu bar with another section of the skin (empty: the skin's own).
    void SetMenuLineSkin(const std::string& Value);
    /// The OnPaint of the child-icon form: the right end of the first menu line, where a maximized
    /// MDI child's icon and buttons stand.
    void MdiIcoFormPaint(fw::TObject* Sender);
    /// Draws the outline of the border resize mode at (X, Y) (moving) or at the sized outline
    /// (sizing); drawing it twice erases it.
    void DrawFormBorder(int X, int Y);
    /// Attaches the handler of the skinned form's own scroll bars (an AutoScroll form) or, on an
    /// unskinned form, detaches it.
    void UpdateScrollHandler();
    /// Detaches and frees the handler of the form's own scroll bars.
    void FreeScrollHandler();

    // ---- Fields ----
    /// The rectangles that make up the form's window region (the skin's rounded corners), cached.
    std::vector<win::RECT> RegionRects;
    /// True when the window region must be made again before the next paint.
    bool RegionDirty = true;
    /// The hit-test code of the caption element under the mouse (0: none).
    int HotHitCode = 0;
    /// A scratch bitmap of the frame painting.
    std::unique_ptr<fw::TBitmap> WorkBmp;
    /// True when the form's controls must repaint after the next frame paint.
    bool RepaintControls = false;
    /// While this form's paint handler is inside BeginPaint: the erase that BeginPaint sends on the
    /// paint's own DC leaves its work to the paint, which covers the whole client area with the
    /// same image; the DC it left (null when none) tells the paint whether it owes that work.
    bool PaintBeginning = false;
    /// The erase's DC whose work the paint owes (see PaintBeginning), or null.
    win::HDC EraseLeftToPaint = nullptr;
    /// True while the provider has taken the form's WS_SYSMENU style away (CheckSysMenu).
    bool SysMenuStripped = false;
    /// True once the skinned form has painted for the first time.
    bool FirstPaintDone = false;
    /// The image index of the program's title buttons in the loaded skin (-1: none).
    int UserButtonMask = -1;
    /// How many callers hold the form's repainting back; it repaints when the count returns to 0.
    int RedrawLocks = 0;
    /// True while the skinning of an MDI parent's client waits for its window.
    bool MDIHookPending = false;
    /// True once the menu bar's items are owner-drawn for the skin.
    bool MenusReady = false;
    /// The glow behind the caption text of the active form, cached.
    std::unique_ptr<fw::TBitmap> ActiveTextGlow;
    /// The glow behind the caption text of the inactive form, cached.
    std::unique_ptr<fw::TBitmap> InactiveTextGlow;
    /// The picture shown by the cover window while the form repaints.
    std::unique_ptr<fw::TBitmap> CoverImage;
    /// The form's bounds before the outline drag or the animation that is running.
    win::RECT SavedBounds{};
    ///@{
    /// The title bar's system buttons: their images, states and places.
    TsCaptionButton MinButton, MaxButton, CloseButton, HelpButton;
    ///@}
    ///@{
    /// The buttons of a maximized MDI child, shown in the parent's menu bar.
    TsCaptionButton MDIMinButton, MDIMaxButton, MDICloseButton;
    ///@}
    /// The client rectangle at the last layout, to see when it changed.
    win::RECT LastClientRect{};
    /// True when the system's caption is taller than the skin's, so the cover window is needed.
    bool SysCaptionTaller = false;
    /// The index of the title bar's section in the loaded skin (-1: none).
    int TitleSectionIndex = -1;
    /// The index of the caption's section in the loaded skin (-1: none).
    int CaptionSectionIndex = -1;
    /// True while a run-time provider waits for the form's first show to initialise.
    bool DeferredInit = false;
    /// True for a run-time provider made for a form that already has one: it does nothing.
    bool Inert = false;
    /// True while the desktop composes windows, as last seen.
    bool CompositionOn = false;
    /// True while the form's menu bar or system menu is open.
    bool InMenuLoop = false;
    /// True while the form's show animation runs.
    bool ShowAnimating = false;
    /// True while the form's hide animation runs.
    bool HideAnimating = false;
    /// True when the form's show waits for its animation to be prepared.
    bool ShowPending = false;
    /// Set while the form routes a wheel turn: the box's handling may send the wheel back to it.
    bool RoutingWheel = false;
    /// Set while UpdateMenu rebuilds the form's menu line: the rebuild may ask for it again.
    bool UpdatingMenu = false;
    /// Set while a press on an edge or the caption sends the command that starts an outline drag:
    /// that command then leaves the system's own move or size loop out.
    bool StartingOutline = false;
    /// Set while the form comes up and its controls' windows are made: the adapter and the skin
    /// state meet the new windows once afterwards (NewWindowsOwed), not the whole tree after each.
    bool HoldingNewWindows = false;
    /// Set when a window was made while HoldingNewWindows held: the meeting is owed.
    bool NewWindowsOwed = false;
    /// What runs on the form right now (animations, blend on moving, a skin change, activation).
    TsFormStates StateBits;
    /// True while the window region is being set (the resulting messages are ignored).
    bool ShowingRegion = false;
    /// The form was made layered (all but transparent) for its show animation, which undoes it.
    bool LayeredForShow = false;
    /// True when the menu bar's image must be made again.
    bool MenuDirty = true;
    /// Whether the frame was last painted active.
    bool ActiveState = false;
    /// True while the frame is painted for an activation change alone (nothing else made the frame
    /// image stale): the image kept of the new look may then come back whole, its title buttons
    /// painted again, instead of being rebuilt (see TakeImageOfState).
    bool ActivationRepaint = false;
    /// The image of the menu bar, between the frame and the client area.
    std::unique_ptr<fw::TBitmap> MenuBarBmp;
    /// The form this provider skins (see Form).
    fw::TCustomForm* HostForm = nullptr;
    /// How many lines the menu bar took at the last layout (-1: not yet laid out).
    int MenuLineCount = -1;
    /// The skinned system menu, made when it is first shown.
    std::unique_ptr<TsSystemMenu> SysMenu;
    /// The extended-border window, null without extended borders.
    std::unique_ptr<TmvBorderForm> ExBorder;
    /// The handler of the form's own skinned scroll bars, null when none. Freed like any handler
    /// that somebody may have subclassed after: it may stay as a pass-through.
    std::unique_ptr<TmvScrollWnd, TsScrollHandlerFree> ScrollHandler;
    /// The running form animation (minimize/restore or blend on moving), null when none.
    std::unique_ptr<TmvThreadedTimer> AnimTimer;
    /// The MDI client support of an MDI parent, null otherwise.
    std::unique_ptr<TsMDIForm> MDISupport;
    /// The screenshot window laid over the form while it repaints, null when none.
    std::unique_ptr<fw::TForm> CoverWindow;
    /// The adapter of the form's standard and foreign controls, null while the form is not skinned.
    std::unique_ptr<TmvCtrlAdapter> CtrlAdapter;
    /// Asked for each standard or foreign control before the adapter skins it: set CanBeAdded false to
    /// keep it unskinned, or name another section.
    TAddItemEvent OnSkinItem;
    /// Asked first by the hit test of the extended-border window; a Result other than 0 stands.
    TmvNCHitTest OnExtHitTest;
    /// Fired after a show, hide or skin-change animation of the form ends.
    TmvAfterAnimation OnAfterAnimation;
    static void Publish(fw::TPublisher<TsSkinProvider>& p);
    /// Extended borders as Value says (the manager's ExtendedBorders, or false): made for a form
    /// that qualifies, freed otherwise.
    void InitExBorders(bool Value);
    /// The setter of AllowExtBorders.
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
    void RedrawAfterRefresh();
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
    bool PaintFormHandlerIntoFrame();
    // True while a message handled by this provider came in during another one it handles whose
    // frames do not watch the provider: that outer handler goes on with it once the inner returns.
    bool OuterHandlerUnguarded() const;
    win::RECT KeptBodyRect(const FrameLayout& L);
    // The window's region made again from the frame when RegionDirty says it may have changed
    // (frame paints, before and after the frame image is rebuilt).
    void UpdateRegionIfDirty();

    // The frame image's body as the last rebuild left it: the form's texture tiled over Area with
    // the tile of stamp Tile, and Over laid on it by the border, untouched since while the image's
    // stamp is still CacheStamp.
    struct KeptBody {
        std::uint64_t CacheStamp = 0;
        win::RECT Body{};
        std::uint64_t Tile = 0;
        win::RECT Area{};
        TsSkinRectCentre Over;
    };
    KeptBody keptBody_;
    // The frame image of the other activation state as its last rebuild left it, with what its
    // body holds: a change of activation swaps it in, so that the body painted in that state is
    // found again instead of being painted once more. Kept only while the body differs by state,
    // for the forms of the last two activation changes (TsFormsState::StateImageHolders), and
    // dropped when the form's size or skin changes or the form is hidden or destroyed.
    // Whole: the image was left as its rebuild made it, in frame epoch Epoch, with the title bar
    // under its buttons (ButtonsBG, see WorkBmp): while the epoch holds, it comes back whole.
    struct StateImage {
        std::unique_ptr<fw::TBitmap> Image;
        KeptBody Body;
        int State = -1;
        bool Whole = false;
        std::uint64_t Epoch = 0;
        std::unique_ptr<fw::TBitmap> ButtonsBG;
    };
    // True when the image of the new state came back whole.
    bool TakeImageOfState(const FrameLayout& L);
    StateImage otherStateImage_;
    int imageState_ = -1;  // the state the frame image was last rebuilt in; -1 before the first
    // The frame epoch: renewed by every rebuild but one for an activation change alone, as what
    // the frame shows (caption, size, skin, colours, menu) may have changed; an image kept of the
    // other state is whole only within the epoch it was built in.
    std::uint64_t frameEpoch_ = 0;
    // The frame image's stamp as its last rebuild left it: a later change (a title button's hover,
    // say) keeps it from coming back whole.
    std::uint64_t builtStamp_ = 0;

    std::unique_ptr<TsCommonData> skinData_;
    std::unique_ptr<TmvAddedTitle> addedTitle_;
    std::unique_ptr<TsTitleIcon> titleIcon_;
    std::unique_ptr<TsTitleButtons> titleButtons_;
    bool drawNonClientArea_ = true;
    bool hooked_ = false;
    fw::TWndMethod savedWndProc_;
    // The form's WindowProc while hooked: NewWndProc, or savedWndProc_ once the provider went.
    TmvMethodSlot* procSlot_ = nullptr;

    // The header rows of the frame image as the last whole build had them before it painted the
    // caption text, for RepaintCaptionTextOnly: valid for that image (Image, its width, the state
    // and the caption's place) while the text's pixels (Text, the box in which it changed the
    // rows) lie clear of everything painted after it.
    struct CaptionUnder {
        const fw::TBitmap* Image = nullptr;
        int Width = 0, Rows = 0, CaptionBottom = 0;
        bool Active = false, Zoomed = false;
        win::RECT Text{};
        std::vector<std::uint32_t> Pixels;
        // The kept rows with the caption text over them, as the last text-only repaint left them.
        std::unique_ptr<fw::TBitmap> Scratch;
    };
    void PaintCaptionTextKeepingUnder(int CaptionBottom);
    win::RECT CaptionTextBox(fw::TBitmap* Image) const;
    bool CaptionTextClear(const win::RECT& Box);
    CaptionUnder captionUnder_;
};

// ---- Frame metrics of a window (also used by the dialog handler) ----
/// The width of a window's side border: the skin's (through its extended-border window) when
/// `CheckSkin`, else the system's for the window's style.
int SysBorderWidth(win::HWND Wnd, const TmvBorderForm* BorderForm, bool CheckSkin);
/// The height of a window's top and bottom border (0 with an extended-border window).
int SysBorderHeight(win::HWND Wnd, const TmvBorderForm* BorderForm, bool CheckSkin);
/// The system's caption height for a form (a tool window's is smaller).
int SysCaptHeight(fw::TCustomForm* Form);
/// The title height the loaded skin gives forms with extended borders (0 without).
int SkinTitleHeight(const TmvBorderForm* BorderForm);
/// The border width the loaded skin gives forms with extended borders (0 without).
int SkinBorderWidth(const TmvBorderForm* BorderForm);
/// How much taller the skin's title is than the system's, for a form with extended borders.
int DiffTitle(const TmvBorderForm* BorderForm);
/// How much wider the skin's border is than the system's, for a form with extended borders.
int DiffBorder(const TmvBorderForm* BorderForm);
/// How far the skinned menu line stands from where the system puts it (extended borders), in pixels.
win::POINT SkinMenuOffset(const TsSkinProvider* Provider);
/// Whether the form's caption has full-size buttons (a single or sizeable border) rather than small ones.
bool BigButtons(const TsSkinProvider* Provider);
/// Whether the form has a frame to skin (a border style, a child window or an MDI child).
bool HaveBorder(const TsSkinProvider* Provider);
/// Whether the window can be sized by its border (WS_THICKFRAME).
bool HasSizingFrame(win::HWND Wnd);
/// Whether a border image has one state only, so an activation change need not repaint it.
bool IsBorderUnchanged(int MaskIndex, const TsSkinManager* Manager);
/// Whether the form shows its size grip now (GripMode asks for it, the form is sizeable and not maximized).
bool IsGripVisible(const TsSkinProvider* Provider);
/// Whether the form's show animation is running.
bool InAnimation(const TsSkinProvider* Provider);
/// The width of a window's whole rectangle, frame included.
int GetWindowWidth(win::HWND Wnd);
/// The height of a window's whole rectangle, frame included.
int GetWindowHeight(win::HWND Wnd);
/// The width of a window's client area.
int GetClientWidth(win::HWND Wnd);
/// The height of a window's client area.
int GetClientHeight(win::HWND Wnd);
/// The size a caption icon is drawn at for a caption `H` pixels high (16, 8 or 1).
int SmallIconSize(int H);

}  // namespace skin
