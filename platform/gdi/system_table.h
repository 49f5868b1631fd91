// The classic system colour and metric values, kept in one table that tests (and the windowing layer)
// can replace as a whole or one value at a time. GetSysColor, GetSysColorBrush, GetSystemMetrics and
// SystemParametersInfo read it.
#pragma once

#include <array>

#include "platform/gdi/gdi.h"

namespace win {

struct SystemTable {
    std::array<COLORREF, COLOR_COUNT> colors{};
    std::array<int, SM_CMETRICS> metrics{};
    NONCLIENTMETRICS nonClient{};
    LOGFONT iconTitleFont{};
    bool dragFullWindows = true;
    bool menuAnimation = true;
    bool menuFade = true;
    bool comboBoxAnimation = true;
    bool listBoxSmoothScrolling = true;
    bool gradientCaptions = true;
    bool keyboardCues = true;
    bool hotTracking = true;
    bool selectionFade = true;
    bool toolTipAnimation = true;
    bool toolTipFade = true;
    bool cursorShadow = true;
    bool uiEffects = true;
    bool flatMenu = false;
    bool dropShadow = true;
    bool fontSmoothing = true;
    bool minAnimate = true;
    int wheelScrollLines = 3;
    int menuShowDelay = 400;
};

// The built-in classic values (screen-dependent metrics are filled from the screen size when read).
SystemTable DefaultSystemTable();
SystemTable CurrentSystemTable();
void SetSystemTable(const SystemTable& table);
void ResetSystemTable();
void SetSysColorValue(int index, COLORREF color);
void SetSystemMetricValue(int index, int value);

}  // namespace win
