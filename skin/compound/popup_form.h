// The base of the library's popup forms (the calculator of the numeric edits, the calendar of the
// date edits). Such a form carries Tag -98 (the creation hook gives it no provider of its own), its
// window class casts a drop shadow (CS_DROPSHADOW), it swallows WM_ERASEBKGND while the default
// skin manager is active (its skinned panels cover it), and on each WM_NCPAINT while the skin is
// active it cuts its window region from the transparent corner pixels of the border mask of
// RegionSkinData (the skin data of the panel that frames the form), top and bottom.
#pragma once

#include "framework/vcl/forms.h"

namespace skin {

class TsCommonData;
class TsSkinManager;

/// The Tag of the library's auxiliary top-level forms.
inline constexpr int kLibraryFormTag = -98;

/// The base of the library's popup forms (the numeric edits' calculator, the date edits' calendar): Tag -98,
/// a drop shadow, and a window region cut from the border mask of RegionSkinData while the skin is active.
class TsPopupForm : public fw::TForm {
    FW_CLASS(TsPopupForm, fw::TForm)
public:
    /// Makes the form owned by AOwner, with Tag kLibraryFormTag.
    explicit TsPopupForm(fw::TComponent* AOwner);
    /// Swallows WM_ERASEBKGND while the default skin manager is active and sets the region on each
    /// WM_NCPAINT; the rest goes to the form.
    void WndProc(fw::TMessage& Message) override;

    /// The skin data whose border mask shapes the window; null: the window keeps its rectangle.
    TsCommonData* RegionSkinData() const { return regionSkinData_; }
    /// Sets the skin data that shapes the window (not owned).
    void SetRegionSkinData(TsCommonData* Value) { regionSkinData_ = Value; }
    /// The manager whose activity decides the skinned behaviour: RegionSkinData's, else the default.
    TsSkinManager* Manager() const;
    /// Rebuilds and sets the window region from the corners (no redraw).
    void UpdateRegion();

protected:
    void CreateParams(fw::TCreateParams& Params) override;

private:
    TsCommonData* regionSkinData_ = nullptr;
};

}  // namespace skin
