// Defaults of the skin manager's third-party control lists.
#pragma once

#include <array>
#include <string>

namespace skin {

/// The categories of the manager's third-party class lists: the kind of handler a listed class gets.
enum TmvThirdPartyTypes {
    tpEdit,
    tpButton,
    tpBitBtn,
    tpCheckBox,
    tpComboBox,
    tpGrid,
    tpGroupBox,
    tpListView,
    tpPanel,
    tpTreeView,
    tpwwEdit,
    tpGridEh,
    tpVirtualTree,
    tpPageControl,
    tpTabControl,
    tpToolBar,
    tpStatusBar,
    tpSpeedButton
};
/// The number of categories.
constexpr int kThirdPartyTypeCount = 18;

/// Category captions.
extern const std::array<std::string, kThirdPartyTypeCount> mvThirdCaptions;
/// Default class lists taken when a category of the manager's list is empty.
extern const std::array<std::string, kThirdPartyTypeCount> mvThirdNames;

}  // namespace skin
