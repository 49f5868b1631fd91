// Where the on-screen benchmarks start: a private X server, the presenter on it, the framework and
// a skin manager showing one of our own skins.
#pragma once

#include <memory>
#include <string>

#include "framework/vcl/forms.h"
#include "skin/core/messages.h"
#include "skin/core/skin_manager.h"
#include "tests/support/x11_fixture.h"

namespace bench {

// Starts the server (width x height), the presenter and the framework, then makes `manager` with
// the Daylight skin (its extended borders on when asked). Returns an empty string, or why it could
// not start.
inline std::string StartSkinnedScreen(qorvel::x11test::Xvfb& xvfb, int width, int height,
                                      bool extendedBorders, std::unique_ptr<skin::TsSkinManager>& manager) {
    if (!qorvel::x11test::ProgramExists("Xvfb")) return "Xvfb is not installed";
    if (!xvfb.Start(width, height)) return "Xvfb did not start";
    if (!qorvel::x11test::StartTestPresenter()) return "the presenter did not start";
    fw::InitApplicationObjects();
    skin::MessagesStartup();
    skin::SetSkinNoticeHandler([](int, const std::string&) {});
    manager = std::make_unique<skin::TsSkinManager>(nullptr);
    if (extendedBorders) manager->SetExtendedBorders(true);
    manager->SetSkinDirectory(std::string(QORVEL_SOURCE_DIR) + "/resources/skins");
    manager->SetSkinName("Daylight");
    if (!manager->Active()) return "the skin did not load";
    return {};
}

}  // namespace bench
