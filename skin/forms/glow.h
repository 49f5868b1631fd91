// Glows: the soft halo of a skin around a rectangle on the screen (the hover glow of skinned
// controls and of the title buttons).
//
// A glow is a borderless layered window laid around the rectangle just above the window it belongs
// to. It shows the section's nine-piece glow image with per-pixel alpha and lets every mouse
// message fall through to what lies below. All glows live in one list; callers keep only the index
// ShowGlow gives them and hand it back to HideGlow. An index keeps its meaning until ClearGlows:
// slots of hidden glows are emptied, never reused.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/vcl/controls.h"
#include "platform/sys/wintypes.h"

namespace fw {
class TBitmap;
class TForm;
}  // namespace fw

namespace skin {

class TsSkinManager;

/// One glow: a borderless layered window around a rectangle on the screen showing the skin's nine-piece glow
/// image, every mouse message falling through. GlowList owns it.
class TmvGlowEffect {
public:
    /// An empty glow, without a window.
    TmvGlowEffect() = default;
    /// Frees the window and the image.
    ~TmvGlowEffect();
    /// Not copyable.
    TmvGlowEffect(const TmvGlowEffect&) = delete;
    /// Not copyable.
    TmvGlowEffect& operator=(const TmvGlowEffect&) = delete;

    /// GlowImage := a Width x Height 32-bit picture, black with alpha 0, with the glow mask painted
    /// over it as a nine-piece frame without its centre.
    void CreateAlphaBmp(int Width, int Height);
    /// Makes and shows the window for the screen rectangle R1 whose visible part is R2 (relative to
    /// R1's top-left corner), just above Wnd. Nothing when the window exists already. Alpha is not
    /// used: the window always shows the image's own alpha.
    void Show(const win::RECT& R1, const win::RECT& R2, int Alpha, win::HWND Wnd);
    /// The border width inside the glow (a constant).
    int IntBorderWidth() const { return 2; }

    TsSkinManager* GlowManager = nullptr;  ///< The manager whose glow image is shown; not owned.
    int GlowMask = -1;                     ///< The glow image in the manager's masks.
    int EdgeMargin = 0;  ///< Pixels of the image's border that lie inside the glowing rectangle.
    std::unique_ptr<fw::TForm> GlowWindow;  ///< The layered window; owned.
    std::unique_ptr<fw::TBitmap>
        GlowImage;  ///< The glow's picture while it is made; owned, kept for later glows once shown.
    fw::TWndMethod SavedGlowProc;  ///< The window's own WindowProc, called for what the glow does not answer.
    win::HWND Over = nullptr;      ///< The window the glow lies above (null: none); not owned.
    win::POINT OverAt{0, 0};       ///< Over's top-left corner on the screen where the glow was placed.

private:
    void NewWndProc(fw::TMessage& Message);
    std::uint64_t shownPicture_ = 0;  // the kept picture the window was given, 0 when none is known
};

/// Every glow by index; hidden ones are null. The list lives until the process ends (glows left at
/// exit are not freed: the windowing is gone by then).
std::vector<std::unique_ptr<TmvGlowEffect>>& GlowList();

/// Shows the glow image GlowName + "0" of SkinSection around the screen rectangle R1 (visible part
/// R2, relative to R1) above Wnd; the manager is SkinManager or else the default manager. The index
/// of the new glow, or -1 when none was made (no layered windows, no manager, no such image, or
/// nothing of the rectangle visible).
int ShowGlow(const win::RECT& R1, const win::RECT& R2, const std::string& SkinSection,
             const std::string& GlowName, int Margin, int Alpha, win::HWND Wnd, TsSkinManager* SkinManager);
/// Frees the glow at Index; nothing for -1, an index out of range or an emptied slot.
void HideGlow(int Index);
/// Frees every glow and empties the list.
void ClearGlows();
/// Moves every shown glow lying above Moved or a window inside it by as far as that window moved on
/// the screen since the glow was placed (a form the program moved takes its glows along).
void GlowsFollow(win::HWND Moved);
/// Frees what is kept for later glows: the hidden windows of glows gone and their pictures (at the
/// library's end or reset; ClearGlows leaves them, so that the next glow is shown at once).
void FreeSpareGlows();

}  // namespace skin
