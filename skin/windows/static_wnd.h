// Handlers of the static family known by handle: text labels, icon and bitmap statics with and
// without a static edge, and link controls. Each draws the window into the skin data's cache over
// the parent's background and copies the cache to the window.
#pragma once

#include <memory>

#include "skin/forms/sb_utils.h"

namespace fw {
class TBitmap;
}

namespace skin {

/// The handler of a text label known by its handle: its text drawn into the skin data's cache over the
/// parent's background and copied to the window. Its creator owns it.
class TmvStaticWnd : public TmvMainWnd {
    FW_CLASS(TmvStaticWnd, TmvMainWnd)
public:
    /// Made as a plain handler, given the same arguments.
    using TmvMainWnd::TmvMainWnd;
    /// The label's messages: painting and printing from the cache, text and enabling changes repainting it;
    /// the rest passed on.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;
    /// Paints into the message's DC (WParam) or the window DC.
    virtual void MV_WMPaint(fw::TMessage& Message);
    /// Draws the window's content into the cache; true: the cache is copied to the window.
    virtual bool PaintText();

protected:
    // Geometry refreshed, the cache rebuilt over the parent's background; the DC to paint into is
    // handed to Copy while its state is saved.
    template <class F>
    void PaintCache(fw::TMessage& Message, F&& Copy);
};

/// The handler of a static with a static edge known by its handle: the native image with a two-pixel skinned
/// frame over it. Its creator owns it.
class TmvEdgeWnd : public TmvStaticWnd {
    FW_CLASS(TmvEdgeWnd, TmvStaticWnd)
public:
    /// Made as a plain handler, given the same arguments.
    using TmvStaticWnd::TmvStaticWnd;
    /// The static's messages: painting the frame after the native paint; the rest as a label's.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;
    /// Only the two-pixel skinned frame is drawn over the native image.
    void MV_WMPaint(fw::TMessage& Message) override;
};

/// The handler of an icon or bitmap static known by its handle: the image drawn over the parent's background.
/// Its creator owns it.
class TmvIconWnd : public TmvStaticWnd {
    FW_CLASS(TmvIconWnd, TmvStaticWnd)
public:
    /// Makes the handler; ShowsBitmap follows the static's style.
    TmvIconWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
               const std::string& SkinSection, bool Repaint);
    /// Frees the copy of the image.
    ~TmvIconWnd() override;
    /// Draws the static's icon or bitmap into the cache image; true.
    bool PaintText() override;

    bool ShowsBitmap = false;  ///< True for a bitmap static, false for an icon static.
    /// A copy of the static's bitmap, made on the first paint (the static keeps its own).
    std::unique_ptr<fw::TBitmap> ImageCopy;
};

/// The handler of a link control known by its handle: its text, without anchor tags, drawn over the parent's
/// background. Its creator owns it.
class TmvLinkWnd : public TmvStaticWnd {
    FW_CLASS(TmvLinkWnd, TmvStaticWnd)
public:
    /// Made as a plain handler, given the same arguments.
    using TmvStaticWnd::TmvStaticWnd;
    /// The link's messages: painting and printing from the cache; the rest passed on.
    [[nodiscard]] bool mvWndProc(fw::TMessage& Message) override;
    /// Draws the link text, anchor tags stripped, into the cache image; true.
    bool PaintText() override;
};

/// The text of a link control without its anchor tags.
std::string StripAnchorTags(const std::string& Text);

}  // namespace skin
