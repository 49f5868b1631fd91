// The pictures a skinned control keeps of its normal and hot looks, so that the mouse entering or
// leaving it puts the look it painted before back instead of painting it again.
//
// A hover change runs as a transition (TsHoverTransition): it notes what the new look depends on
// (the key: the window's look stamp, the skin, the size, the control's own state) and the control's
// cache preparation asks the pictures first (Restore). A picture of the look is used only when its
// key is the transition's key; otherwise the control paints as always and the transition keeps the
// painted picture (Keep). A cache preparation outside a transition drops every picture: something
// other than the hover changed, and the pictures may no longer show the control as it is.
// Only controls of a modest size keep pictures, at most one per look, and all controls together
// keep no more than kKeptPicturesBudget bytes of them: past it a control paints as always.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/sys/wintypes.h"

namespace fw {
class TBitmap;
class TWinControl;
}  // namespace fw

namespace skin {

class TsCommonData;

/// The kept pictures of one control's normal and hot looks.
class TsHoverPictures {
public:
    /// What a picture shows the control with: everything its look depends on that may change while
    /// the mouse goes over it.
    struct TKey {
        std::uint64_t Stamp = 0;        ///< The window's look stamp (win::WindowLookStamp).
        std::uint64_t Skin = 0;         ///< The skin manager's skin version.
        const void* Manager = nullptr;  ///< The skin manager.
        int Section = -1;               ///< The skin section.
        int Width = 0, Height = 0;      ///< The control's size.
        int State = 0;  ///< The control's own state as it sums it up (hot, pressed, focused…).
        bool operator==(const TKey&) const = default;
    };

    TsHoverPictures();
    ~TsHoverPictures();
    TsHoverPictures(const TsHoverPictures&) = delete;
    TsHoverPictures& operator=(const TsHoverPictures&) = delete;

    /// True while a hover transition of the control runs.
    bool InTransition() const { return transition_; }
    /// Called where the control's cache is prepared, before painting it. Inside a transition, a
    /// kept picture of the look with the transition's key is copied into the cache (true: nothing
    /// is left to paint, Region receives the picture's window region when one was kept, and
    /// ParentAlone whether the picture was painted over the parent alone). Outside a transition
    /// every picture is dropped. False: the control paints.
    bool Restore(TsCommonData* Data, win::HRGN* Region = nullptr, bool* ParentAlone = nullptr);
    /// Called where the control's cache was prepared: inside a transition, the painted cache (and a
    /// copy of the window region Region, and ParentAlone) is kept as the picture of the look. Shown:
    /// the cache is kept as it goes on the window, nothing left to add to it (its corners restored).
    void Keep(TsCommonData* Data, win::HRGN Region = nullptr, bool ParentAlone = false, bool Shown = false);
    /// Inside a transition, the kept picture of the new look when its key is the transition's and it
    /// was kept as shown; null otherwise. It stays the pictures' own (a control may paint from it,
    /// not change it), as does the window region kept with it, which Region receives (null when
    /// none was kept); ParentAlone receives whether it was painted over the parent alone.
    fw::TBitmap* Kept(win::HRGN* Region = nullptr, bool* ParentAlone = nullptr);
    /// The part of the window that putting the kept picture of the new look (Kept) on DC changes:
    /// inside the hover's own paint on its window (TsHoverTransition::PaintKept), when the window
    /// shows the picture of the other look as such a paint left it (Painted), the new one has the
    /// transition's key and the one shown its look stamp (no invalidation, move or other change
    /// reached the window since), the box around the pixels in which the two pictures differ
    /// (empty when none); the whole control otherwise.
    win::RECT KeptChange(win::HDC DC);
    /// Called after the control painted on DC: inside the hover's own paint on its window, the
    /// window now shows the kept picture of the new look whole, when it is kept as shown with the
    /// transition's key. Any other paint (another context, outside a transition, no such picture)
    /// leaves what the window shows unknown, and the next hover puts its picture whole.
    void Painted(win::HDC DC);
    /// Inside a transition, true when a picture of the new look with the transition's key is kept
    /// (shown or not).
    bool HoldsLook() const;
    /// Drops every picture.
    void Drop();
    /// The number of pictures kept (for tests).
    int Count() const;
    /// The bytes of pixels all controls' pictures hold together.
    static std::size_t KeptBytes();
    /// The most bytes of pixels all controls' pictures may hold together.
    static constexpr std::size_t kKeptPicturesBudget = std::size_t{8} << 20;

private:
    friend class TsHoverTransition;
    struct TKept;
    static bool Fits(const fw::TWinControl* Host);
    std::array<std::unique_ptr<TKept>, 2> kept_;
    // The key of each look's picture, while one is kept.
    std::array<TKey, 2> keys_;
    bool transition_ = false;
    int look_ = 0;
    TKey key_;
    // The window context of the hover's own paint while it runs (TsHoverTransition::PaintKept).
    win::HDC painting_ = nullptr;
    // The picture the window shows as the hover's own paint left it: its look (-1: unknown) and
    // serial (TKept::Serial).
    int shownLook_ = -1;
    std::uint64_t shownSerial_ = 0;
    // The box in which the pictures of the two looks differ, for the pictures of these serials.
    std::array<std::uint64_t, 2> changeOf_{};
    win::RECT change_{};
};

/// A hover transition of a windowed control: from its construction to its end the control's cache
/// preparation may take a kept picture of the new look, and a painted one is kept. Look is the new
/// look (0 normal, 1 hot; -1: Data->Hovered); State sums up the rest of the control's own state.
class TsHoverTransition {
public:
    /// Starts the transition of the control of Data (nothing when Pictures is null, the control is
    /// not windowed or too large).
    TsHoverTransition(TsHoverPictures* Pictures, TsCommonData* Data, int State, int Look = -1);
    /// Ends the transition.
    ~TsHoverTransition();
    TsHoverTransition(const TsHoverTransition&) = delete;
    TsHoverTransition& operator=(const TsHoverTransition&) = delete;

    /// True when the transition runs (pictures given, a windowed control of a modest size).
    bool Active() const { return pictures_ != nullptr; }
    /// Repaints the control now (as TWinControl::Repaint). When nothing but this repaint's own
    /// invalidation changed the window's look stamp meanwhile, the kept pictures are carried over to
    /// the new stamp: a repaint of the control by its transition changes none of its looks.
    void Repaint();
    /// When the kept picture of the new look serves and nothing waits to be painted in the window,
    /// has Paint paint the control on a device context of its window (its cache preparation takes
    /// the picture) instead of a repaint through the loop, and returns true; false otherwise.
    bool PaintKept(const std::function<void(win::HDC)>& Paint);

private:
    TsHoverPictures* pictures_ = nullptr;
    fw::TWinControl* host_ = nullptr;
};

}  // namespace skin
