// The menu options a skin manager publishes (its MenuSupport property): read by the menu painter.
#pragma once

#include <memory>
#include <string>

#include "framework/graphics/graphics.h"
#include "framework/rtl/classes.h"

namespace skin {

class TmvMenuSupport : public fw::TPersistent {
    FW_CLASS(TmvMenuSupport, fw::TPersistent)
public:
    TmvMenuSupport();
    ~TmvMenuSupport() override;
    TmvMenuSupport(const TmvMenuSupport&) = delete;
    TmvMenuSupport& operator=(const TmvMenuSupport&) = delete;

    std::string IcoLineSkin;  // section painted under the glyph column of popup menus
    bool UseExtraLine = false;
    int ExtraLineWidth = 32;
    fw::TFont* ExtraLineFont() const { return extraLineFont_.get(); }
    void SetExtraLineFont(fw::TFont* value);

    static void Publish(fw::TPublisher<TmvMenuSupport>& p);

private:
    std::unique_ptr<fw::TFont> extraLineFont_;
};

}  // namespace skin
