// Window handlers: objects that skin an existing window known only by its handle.
#pragma once

#include <string>

#include "framework/rtl/object.h"
#include "platform/sys/wintypes.h"

namespace skin {

class TsCommonData;
class TsSkinManager;

// Base class of the window handlers.
class TmvMainWnd : public fw::TObject {
    FW_CLASS(TmvMainWnd, fw::TObject)
public:
    // Wnd: the handled window; SkinData: the skin state to paint with (null: the handler makes and
    // owns one, control-type code 0); SkinManager: null takes the skin data's manager; SkinSection
    // is given to the skin data only while its section is empty.
    TmvMainWnd(win::HWND Wnd, TsCommonData* SkinData, TsSkinManager* SkinManager, const std::string& SkinSection,
               bool Repaint);
    ~TmvMainWnd() override;
    TmvMainWnd(const TmvMainWnd&) = delete;
    TmvMainWnd& operator=(const TmvMainWnd&) = delete;

    win::HWND WndHandle = nullptr;
    TsSkinManager* Manager = nullptr;
    TsCommonData* SkinData = nullptr;
    bool Detached = false;
    bool OwnsSkinData = false;
};

}  // namespace skin
