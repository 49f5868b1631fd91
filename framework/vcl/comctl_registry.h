/// @file
/// Registration of the common-control classes for form descriptions.
#pragma once

namespace fw {

/// TTabControl, TPageControl, TTabSheet, TStatusBar, TToolBar, TToolButton, TTrackBar, TListView,
/// TComboBoxEx. Safe to call more than once.
void RegisterCommonControlClasses();

}  // namespace fw
