/*
 * Draws a skinned container from its cached picture and answers children that ask for the
 * background behind them. The functions work on what the caller hands in and keep nothing between
 * calls.
 */
#include "skin/controls/container_paint.h"

#include "framework/vcl/controls.h"
#include "skin/core/common_data.h"
#include "skin/core/messages.h"
#include "skin/core/skin_arrays.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/cache_paint.h"

namespace skin {

bool AnswerChildBackground(fw::TWinControl* Container, TsCommonData* SkinData, fw::TMessage& Message,
                           int ClientShift) {
    TsSkinArrays* manager = SkinOf(SkinData->GetSkinManager());
    // LParam is tested here because the next line binds a reference to the record it points to.
    if (manager == nullptr || !manager->IsValidSkinIndex(SkinData->SectionIndex) || Message.LParam == 0)
        return false;
    auto& info = *reinterpret_cast<TmvBGInfo*>(Message.LParam);
    InitBGInfo(SkinData, info, 0, nullptr);
    // The shift applies only where a child gets offsets into the cache; an answer with DrawWanted
    // set keeps its offsets.
    if (Container->ClientWidth() != Container->Width() && info.AnswerKind == btCache && !info.DrawWanted) {
        info.Offset.x += ClientShift;
        info.Offset.y += ClientShift;
    }
    return true;
}

void PaintCachedContainer(fw::TWinControl* Container, TsCommonData* SkinData, win::HDC DC, bool Refresh) {
    const win::RECT whole{0, 0, Container->Width(), Container->Height()};
    CopyWinControlCache(Container, SkinData, whole, whole, DC, false, 0, 0);
    skin::PaintControls(DC, Container, Refresh, win::POINT{0, 0}, nullptr, true);
}

void NotifyChildrenRepainted(fw::TWinControl* Container) {
    if ((Container->ControlState() & fw::csPaintCopy) == 0) SetParentUpdated(Container);
}

}  // namespace skin
