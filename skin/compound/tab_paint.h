// The painting steps the skinned page control and the skinned tab control share on top of the tab
// geometry and tab painter of skin/windows/tab_wnd.h: the request for one tab, one tab painted
// through a bitmap of its own, the background under the tab strip, the page frame's section and
// its painting, and a single tab repainted in its own place.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/controls.h"
#include "framework/vcl/tabs.h"
#include "skin/core/common_data.h"
#include "skin/graphics/cache_paint.h"
#include "skin/windows/tab_wnd.h"

namespace skin {

/// A tab request with what every tab of Control shares filled in: the painter, the skin manager,
/// the control's cache, the target and its offset, the strip, font, enabled state, reading order
/// and the fallback section.
TsTabPaint TabPaintOf(fw::TWinControl* Control, TsCommonData* SkinData, TsTabPainter Painter,
                      fw::TBitmap* Target, win::POINT Offset, const TsTabStrip& Strip);

/// Paints one tab through a 32-bit bitmap of its own: Paint draws into the bitmap at the offset that
/// maps control coordinates onto it, then the bitmap is copied onto DC at R. Returns the bitmap (null
/// and nothing painted when R is empty).
std::unique_ptr<fw::TBitmap> PaintTabThroughBitmap(
    win::HDC DC, const win::RECT& R, const std::function<void(fw::TBitmap*, win::POINT)>& Paint);

/// The background under the tab strip R in the cache: the parent's image behind the control at Pos
/// (clipped to it) when CI is ready, else CI's fallback colour.
void PaintTabsBackground(fw::TBitmap* Cache, const win::RECT& R, const TCacheInfo& CI, win::POINT Pos);

/// The page frame's section: Section itself unless it is "PAGECONTROL", which has a variant for
/// each tab side.
std::string PageSectionFor(const std::string& Section, int Side);

/// Resolves Section into the skin data's section index (-1 when the skin lacks it).
void ResolvePageSection(TsCommonData* SkinData, const std::string& Section);

/// Paints the page frame Page into the cache from the resolved section, or fills it with CI's
/// fallback colour when the skin lacks the section.
void PaintPageFrame(TsCommonData* SkinData, const std::string& Section, const TCacheInfo& CI,
                    const win::RECT& Page, win::POINT Pos);

/// Repaints one tab by Draw: onto DC as it is, or (DC null) onto the control's own DC clipped to
/// the tab's native place, the selected tab's place (Selected, when given) kept out.
void RepaintTabOn(fw::TWinControl* Control, win::HDC DC, const win::RECT& Native, const win::RECT* Selected,
                  const std::function<void(win::HDC)>& Draw);

/// A tab painted behind the selected one: its native index and what the control knows it by (a
/// page's index for the page control, the tab's own for the tab control).
struct TsStripTab {
    int Native;  ///< The tab's native index.
    int Item;    ///< The index the control knows the tab by.
};

/// Paints the tabs behind the selected one into Cache: the background under the strip (CI, the
/// control's place), then Tabs row by row in the strip's order, each by Draw (Item).
void PaintTabRows(fw::TCustomTabControl* Control, fw::TBitmap* Cache, const TCacheInfo& CI,
                  const TsTabStrip& Strip, const std::vector<TsStripTab>& Tabs,
                  const std::function<void(int)>& Draw);

/// Runs Paint on DC or, when DC is null, on the control's own DC (nothing without one); the DC's
/// state is given back afterwards.
void PaintControlOn(fw::TWinControl* Control, win::HDC DC, const std::function<void(win::HDC)>& Paint);

/// Copies the control's cache onto DC with the selected tab's place (Selected, when given) kept
/// out, then runs Over under the same clip (what lies over the cache but under the selected tab);
/// the clip is given back before the caller draws the selected tab.
void CopyCacheAroundTab(fw::TWinControl* Control, TsCommonData* SkinData, win::HDC DC,
                        const win::RECT* Selected, const std::function<void()>& Over);

/// An owner-drawn control (OwnerDraw with OnDrawTab) draws its tabs itself.
bool DrawsOwnTabs(fw::TCustomTabControl* Control);

/// Lets OnDrawTab of Control draw tab Index over the skinned tab background in Bmp: while the event
/// runs, the control's canvas draws on Bmp with its origin moved to Origin; R and Active are passed as
/// they are. The canvas has its own handle back afterwards, also when the event throws.
void OwnerDrawTab(fw::TCustomTabControl* Control, fw::TBitmap* Bmp, win::POINT Origin, int Index,
                  const win::RECT& R, bool Active);

}  // namespace skin
