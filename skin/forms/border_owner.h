// The owner of an extended-border window that is not a form's skin provider: the handler of a
// dialog skinned by handle (skin/windows/dialog_wnd.h). The border window (skin/forms/ex_borders.h)
// asks its owner through this interface what it needs of the dialog, so the border code does not
// depend on the window handlers above it.
#pragma once

#include "platform/sys/wintypes.h"
#include "skin/core/form_states.h"

namespace skin {

class TsCommonData;
class TsSkinManager;

/// What the extended-border window asks its owner when that owner is a dialog skinned by handle; the dialog's
/// handler implements it.
class TmvBorderOwner {
public:
    /// The owner's window, 0 when it has none.
    virtual win::HWND BorderOwnerHandle() const = 0;
    /// The skin state whose cache bitmap the border window shows.
    virtual TsCommonData* BorderOwnerSkinData() const = 0;
    /// The manager the owner was made with; null when it paints with its skin state's manager.
    virtual TsSkinManager* BorderOwnerManager() const = 0;
    /// The owner's caption height (from the skin with CheckSkin).
    virtual int BorderCaptionHeight(bool CheckSkin) const = 0;
    /// The owner's small icon in window coordinates (the border window's ones with a border).
    virtual win::RECT BorderIconRect() const = 0;
    /// The owner's state bits (blend on moving runs, the border follows a resize).
    virtual TsFormStates BorderFormState() const = 0;
    /// The owner's client area inside its cache image.
    virtual win::POINT BorderClientOffset() const = 0;
    /// The owner's client and window size when a resize started (0 when unknown).
    virtual win::SIZE BorderSavedClientSize() const = 0;
    /// The owner's window size when a resize started (0 when unknown).
    virtual win::SIZE BorderSavedWindowSize() const = 0;
    /// The owner's title button under P (border window coordinates): 1 close, 2 help, 0 none.
    virtual int BorderTitleButtonAt(win::POINT P) const = 0;
    /// Marks the owner's title element Code as hot (repainting it).
    virtual void BorderSetHotHT(int Code) = 0;
    /// Stops the owner's title-button fades.
    virtual void BorderKillAnimations() = 0;
    /// A press on the caption drags the owner translucent.
    virtual void BorderStartBlendOnMoving() = 0;

protected:
    TmvBorderOwner() = default;
    TmvBorderOwner(const TmvBorderOwner&) = default;
    TmvBorderOwner& operator=(const TmvBorderOwner&) = default;
    ~TmvBorderOwner() = default;
};

}  // namespace skin
