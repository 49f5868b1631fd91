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

class TmvStaticWnd : public TmvMainWnd {
    FW_CLASS(TmvStaticWnd, TmvMainWnd)
public:
    using TmvMainWnd::TmvMainWnd;
    void mvWndProc(fw::TMessage& Message) override;
    // Paints into the message's DC (WParam) or the window DC.
    virtual void MV_WMPaint(fw::TMessage& Message);
    // Draws the window's content into the cache; true: the cache is copied to the window.
    virtual bool PaintText();

protected:
    // Geometry refreshed, the cache rebuilt over the parent's background; the DC to paint into is
    // handed to Copy while its state is saved.
    template <class F>
    void PaintCache(fw::TMessage& Message, F&& Copy);
};

class TmvEdgeWnd : public TmvStaticWnd {
    FW_CLASS(TmvEdgeWnd, TmvStaticWnd)
public:
    using TmvStaticWnd::TmvStaticWnd;
    void mvWndProc(fw::TMessage& Message) override;
    // Only the two-pixel skinned frame is drawn over the native image.
    void MV_WMPaint(fw::TMessage& Message) override;
};

class TmvIconWnd : public TmvStaticWnd {
    FW_CLASS(TmvIconWnd, TmvStaticWnd)
public:
    TmvIconWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager,
               const std::string& SkinSection, bool Repaint);
    ~TmvIconWnd() override;
    bool PaintText() override;

    bool ShowsBitmap = false;
    // A copy of the static's bitmap, made on the first paint (the static keeps its own).
    std::unique_ptr<fw::TBitmap> ImageCopy;
};

class TmvLinkWnd : public TmvStaticWnd {
    FW_CLASS(TmvLinkWnd, TmvStaticWnd)
public:
    using TmvStaticWnd::TmvStaticWnd;
    void mvWndProc(fw::TMessage& Message) override;
    bool PaintText() override;
};

// The text of a link control without its anchor tags.
std::string StripAnchorTags(const std::string& Text);

}  // namespace skin
