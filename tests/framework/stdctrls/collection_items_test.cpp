// The items of the common controls' collections (status panels, list-view columns, extended
// combo-box items).
#include "framework/vcl/bars.h"
#include "framework/vcl/comboex.h"
#include "framework/vcl/listview.h"
#include "platform/controls/listview.h"
#include "tests/framework/stdctrls/stdctrls_fixture.h"

using namespace fw;
using stdtest::StdCtrlsTest;

namespace {

class CollectionItems : public StdCtrlsTest {};

// Columns added to a list view whose window exists reach the window, each as it is built.
TEST_F(CollectionItems, ColumnsAddedToAShownListViewReachItsWindow) {
    auto* list = Add<TListView>(0, 0, 300, 100);
    list->SetViewStyle(vsReport);
    ASSERT_TRUE(list->HandleAllocated());
    for (const char* caption : {"Адрес", "Значение"}) list->Columns()->Add()->SetCaption(caption);
    ASSERT_EQ(list->Columns()->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        char text[64] = {};
        win::LVCOLUMN col;
        col.mask = win::LVCF_TEXT;
        col.pszText = text;
        col.cchTextMax = sizeof text;
        ASSERT_TRUE(win::SendMessage(list->Handle(), win::LVM_GETCOLUMN, static_cast<win::WPARAM>(i),
                                     reinterpret_cast<win::LPARAM>(&col)))
            << i;
        EXPECT_EQ(std::string(text), list->Columns()->Items(i)->Caption());
    }
}

}  // namespace
