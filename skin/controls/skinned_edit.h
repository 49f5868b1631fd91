// TsEdit: the single-line edit with a skinned frame (control-type code 3, section "EDIT"). While it
// is enabled the native edit paints its client (text, caret, selection) and only the frame comes
// from the skin cache, painted on WM_NCPAINT; while it is disabled the whole control, text included,
// is shown from the cache. It carries a bound caption label (TsBoundLabel).
#pragma once

#include <memory>

#include "framework/vcl/stdctrls.h"
#include "skin/controls/bound_label.h"
#include "skin/core/common_data.h"
#include "skin/graphics/cache_paint.h"

namespace skin {

// The frame width of an edit-like control: 0 without a border, else Ctl3D + 1.
int EditFrameWidth(const fw::TCustomEdit* Edit);
// The bound label follows its control after the control has handled Message: it realigns on size
// and position changes and copies Visible, Enabled (kept enabled while DisabledKind lacks
// dkBlended) and BiDiMode.
void BoundLabelFollows(const fw::TMessage& Message, fw::TControl* Control, TsBoundLabel* BoundLabel,
                       TsDisabledKind DisabledKind);
// Copies the cache of SkinData to DC at (0, 0) (the control's whole size).
void CopyCacheTo(win::HDC DC, TsCommonData* SkinData, int Width, int Height);
// Marks the background stale when the control is or may be clipped, then recomputes Clipped.
void RefreshClipped(TsCommonData* SkinData, fw::TControl* Control);

// The window DC of a control, saved and restored, released when it was taken here.
class TWindowDC {
public:
    TWindowDC(win::HWND Handle, win::HDC Given);
    ~TWindowDC();
    TWindowDC(const TWindowDC&) = delete;
    TWindowDC& operator=(const TWindowDC&) = delete;
    win::HDC DC() const { return dc_; }

private:
    win::HWND handle_;
    win::HDC dc_;
    bool own_;
    int saved_;
};

class TsEdit : public fw::TEdit {
    FW_CLASS(TsEdit, fw::TEdit)
public:
    explicit TsEdit(fw::TComponent* AOwner);
    ~TsEdit() override;

    void WndProc(fw::TMessage& Message) override;
    void Loaded() override;

    TsCtrlSkinData* SkinData() const { return skinData_.get(); }
    TsBoundLabel* BoundLabel() const { return boundLabel_.get(); }
    TsDisabledKind DisabledKind() const { return disabledKind_; }
    void SetDisabledKind(TsDisabledKind Value);
    // 0 with bsNone, else Ctl3D + 1.
    int BorderWidth() const { return EditFrameWidth(this); }

    virtual void PrepareCache();
    virtual void PaintText();
    void PaintBorder();
    void OurPaintHandler(win::HDC DC);

    static void Publish(fw::TPublisher<TsEdit>& p);

private:
    bool SkinCommand(fw::TMessage& Message);
    bool SkinnedMessage(fw::TMessage& Message);
    void AfterInherited(const fw::TMessage& Message);

    std::unique_ptr<TsCtrlSkinData> skinData_;
    TsDisabledKind disabledKind_ = dkBlended;
    std::unique_ptr<TsBoundLabel> boundLabel_;
};

// Makes the edit family known by name to form descriptions.
void RegisterSkinnedEdits();

}  // namespace skin
