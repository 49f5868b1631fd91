// TsEdit: the single-line edit with a skinned frame (control-type code 3, section "EDIT"). While it
// is enabled the native edit paints its client (text, caret, selection) and only the frame comes
// from the skin cache, painted on WM_NCPAINT; while it is disabled the whole control, text included,
// is shown from the cache. It carries a bound caption label (TsBoundLabel).
#pragma once

#include <memory>

#include "framework/vcl/stdctrls.h"
#include "skin/controls/bound_label.h"
#include "skin/controls/hover_pictures.h"
#include "skin/core/common_data.h"
#include "skin/graphics/cache_paint.h"

namespace skin {

/// The frame width of an edit-like control: 0 without a border, else Ctl3D + 1.
int EditFrameWidth(const fw::TCustomEdit* Edit);
/// The bound label follows its control after the control has handled Message: it realigns on size
/// and position changes and copies Visible, Enabled (kept enabled while DisabledKind lacks
/// dkBlended) and BiDiMode.
void BoundLabelFollows(const fw::TMessage& Message, fw::TControl* Control, TsBoundLabel* BoundLabel,
                       TsDisabledKind DisabledKind);
/// Copies the cache of SkinData to DC at (0, 0) (the control's whole size).
void CopyCacheTo(win::HDC DC, TsCommonData* SkinData, int Width, int Height);
/// Marks the background stale when the control is or may be clipped, then recomputes Clipped.
void RefreshClipped(TsCommonData* SkinData, fw::TControl* Control);

/// The window DC of a control, saved and restored, released when it was taken here.
class TWindowDC {
public:
    /// Takes the window DC of `Handle` unless `Given` is one already, and saves its state.
    TWindowDC(win::HWND Handle, win::HDC Given);
    /// Restores the DC's state and releases it when it was taken here.
    ~TWindowDC();
    TWindowDC(const TWindowDC&) = delete;
    TWindowDC& operator=(const TWindowDC&) = delete;
    /// The DC to paint on.
    win::HDC DC() const { return dc_; }

private:
    win::HWND handle_;
    win::HDC dc_;
    bool own_;
    int saved_;
};

/// The one-line edit painted from the skin (section EDIT): its frame, background and text in the skin's
/// looks for normal, hot and focused, with a caption label bound to it (BoundLabel). Use it as the
/// framework's TEdit.
class TsEdit : public fw::TEdit {
    FW_CLASS(TsEdit, fw::TEdit)
public:
    /// Makes the edit, owned by `AOwner`, with its skin state and bound label.
    explicit TsEdit(fw::TComponent* AOwner);
    /// Frees the skin state and the bound label.
    ~TsEdit() override;

    /// The skinned message path: skin commands, the frame and text painting while skinned, then the
    /// framework's.
    void WndProc(fw::TMessage& Message) override;
    /// Called after a form description set the properties: takes the skin's look and places the label.
    void Loaded() override;

    /// The edit's skin state: its section (SkinSection), manager and colour options.
    TsCtrlSkinData* SkinData() const { return skinData_.get(); }
    /// A caption label kept beside the edit (Active, Caption, Layout): it moves and hides with the edit.
    TsBoundLabel* BoundLabel() const { return boundLabel_.get(); }
    /// How the edit looks while disabled: blended into its background, greyed, or both.
    ///@{
    TsDisabledKind DisabledKind() const { return disabledKind_; }
    void SetDisabledKind(TsDisabledKind Value);
    ///@}
    /// The width of the edit's frame in pixels.
    /// 0 with bsNone, else Ctl3D + 1.
    int BorderWidth() const { return EditFrameWidth(this); }

    /// Rebuilds the cache image (frame and background) when it is stale.
    virtual void PrepareCache();
    /// Writes the edit's text over the cache while the native edit does not paint it (disabled).
    virtual void PaintText();
    /// Paints the frame from the cache onto the window.
    void PaintBorder();
    /// Paints the skinned edit onto DC (null: the window's).
    void OurPaintHandler(win::HDC DC);

    static void Publish(fw::TPublisher<TsEdit>& p);

private:
    bool SkinCommand(fw::TMessage& Message);
    bool SkinnedMessage(fw::TMessage& Message);
    void AfterInherited(const fw::TMessage& Message);
    bool TextShowsInFrame();
    int HoverState(bool Hot);

    std::unique_ptr<TsCtrlSkinData> skinData_;
    TsDisabledKind disabledKind_ = dkBlended;
    std::unique_ptr<TsBoundLabel> boundLabel_;
    TsHoverPictures pictures_;  // the frame's normal and hot looks
    // The cache is being made for the frame alone: the text, which shows only inside the frame, is
    // left out (PrepareCache).
    bool frameOnly_ = false;
};

// Makes the edit family known by name to form descriptions.
/// Makes the skinned edits known to form descriptions (the library's start-up calls it).
void RegisterSkinnedEdits();

}  // namespace skin
