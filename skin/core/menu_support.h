// The menu options a skin manager publishes (its MenuSupport property): read by the menu painter.
#pragma once

#include <memory>
#include <string>

#include "framework/graphics/graphics.h"
#include "framework/rtl/classes.h"

namespace skin {

/// The menu options a skin manager publishes (its MenuSupport property), read by the menu painter. The
/// manager owns it.
class TmvMenuSupport : public fw::TPersistent {
    FW_CLASS(TmvMenuSupport, fw::TPersistent)
public:
    /// Options without the icon line's section, without an extra line.
    TmvMenuSupport();
    /// Frees the extra line's font.
    ~TmvMenuSupport() override;
    /// Not copyable.
    TmvMenuSupport(const TmvMenuSupport&) = delete;
    /// Not copyable.
    TmvMenuSupport& operator=(const TmvMenuSupport&) = delete;

    std::string IcoLineSkin;    ///< The section painted under the glyph column of popup menus (empty: none).
    bool UseExtraLine = false;  ///< Whether popup menus show an extra line beside their items.
    int ExtraLineWidth = 32;    ///< The width of the extra line, in pixels.
    /// The font of the extra line's caption (owned by the options).
    ///@{
    fw::TFont* ExtraLineFont() const { return extraLineFont_.get(); }
    void SetExtraLineFont(fw::TFont* value);
    ///@}

    static void Publish(fw::TPublisher<TmvMenuSupport>& p);

private:
    std::unique_ptr<fw::TFont> extraLineFont_;
};

}  // namespace skin
