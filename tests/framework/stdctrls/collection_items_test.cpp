// The items of the common controls' collections (status panels, list-view columns, extended
// combo-box items): Assign copies every published member from an item of the same class, and an
// item of another class is refused with the conversion error.
#include "framework/vcl/bars.h"
#include "framework/vcl/comboex.h"
#include "framework/vcl/listview.h"
#include "platform/controls/listview.h"
#include "tests/framework/stdctrls/stdctrls_fixture.h"

using namespace fw;
using stdtest::StdCtrlsTest;

namespace {

// Checks that collection items copy themselves through Assign and that list-view columns reach the
// native window. The first test fills one source item in each of three collections, adds a blank
// sibling, copies across and compares through the getters, then crosses the three copies with
// sources of the wrong class. The second skips the getters on one side: it asks the window for
// each column's text by message and compares that with the collection. The fixture supplies the
// form that the controls are added to.
class CollectionItems : public StdCtrlsTest {};

TEST_F(CollectionItems, AssignCopiesEveryMemberFromItsOwnClassOnly) {
    auto* bar = Add<TStatusBar>(0, 0, 300, 20);
    TStatusPanel* panel = bar->Panels()->Add();
    panel->SetText("Порт COM3");
    panel->SetWidth(120);
    panel->SetAlignment(taCenter);
    panel->SetStyle(psOwnerDraw);
    panel->SetBevel(pbRaised);
    TStatusPanel* panelCopy = bar->Panels()->Add();
    panelCopy->Assign(panel);
    EXPECT_EQ(panelCopy->Text(), "Порт COM3");
    EXPECT_EQ(panelCopy->Width(), 120);
    EXPECT_EQ(panelCopy->Alignment(), taCenter);
    EXPECT_EQ(panelCopy->Style(), psOwnerDraw);
    EXPECT_EQ(panelCopy->Bevel(), pbRaised);

    auto* list = Add<TListView>(0, 30, 300, 100);
    TListColumn* column = list->Columns()->Add();
    column->SetCaption("Адрес");
    column->SetWidth(77);
    column->SetAlignment(taRightJustify);
    column->SetImageIndex(3);
    column->SetAutoSize(true);
    TListColumn* columnCopy = list->Columns()->Add();
    columnCopy->Assign(column);
    EXPECT_EQ(columnCopy->Caption(), "Адрес");
    EXPECT_EQ(columnCopy->Width(), 77);
    EXPECT_EQ(columnCopy->Alignment(), taRightJustify);
    EXPECT_EQ(columnCopy->ImageIndex(), 3);
    EXPECT_TRUE(columnCopy->AutoSize());

    auto* combo = Add<TComboBoxEx>(0, 140, 200, 24);
    int payload = 0;
    // The four numbers are all different, so a copy that swapped two members would show: 1 is the
    // image, 2 the selected image, 3 the overlay and 4 the indent. Data is later compared by
    // address, so Assign has to copy the pointer and not what it points to.
    TComboExItem* item = combo->ItemsEx()->AddItem("Регистры", 1, 2, 3, 4, &payload);
    TComboExItem* itemCopy = combo->ItemsEx()->Add();
    itemCopy->Assign(item);
    EXPECT_EQ(itemCopy->Caption(), "Регистры");
    EXPECT_EQ(itemCopy->ImageIndex(), 1);
    EXPECT_EQ(itemCopy->SelectedImageIndex(), 2);
    EXPECT_EQ(itemCopy->OverlayImageIndex(), 3);
    EXPECT_EQ(itemCopy->Indent(), 4);
    EXPECT_EQ(itemCopy->Data(), &payload);

    // An item of another class is refused and leaves the target as it was.
    struct Foreign {
        TCollectionItem* target;
        TPersistent* source;
        const char* message;
    };
    // The sources rotate, so each copy is a target once: a column goes into the panel, a combo
    // item into the column, a panel into the combo item. The message names the source class first
    // and the target class second.
    for (const Foreign& f : {Foreign{panelCopy, column, "Cannot assign a TListColumn to a TStatusPanel"},
                             Foreign{columnCopy, item, "Cannot assign a TComboExItem to a TListColumn"},
                             Foreign{itemCopy, panel, "Cannot assign a TStatusPanel to a TComboExItem"}}) {
        SCOPED_TRACE(f.message);
        // The message has to be compared as well as the type, hence the explicit catch.
        // ADD_FAILURE records the missing error without leaving the loop, so the remaining pairs
        // still run.
        try {
            f.target->Assign(f.source);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), f.message);
        }
    }
    EXPECT_EQ(panelCopy->Text(), "Порт COM3");
    EXPECT_EQ(columnCopy->Caption(), "Адрес");
    EXPECT_EQ(itemCopy->Caption(), "Регистры");
}

// Columns added to a list view whose window exists reach the window, each as it is built.
TEST_F(CollectionItems, ColumnsAddedToAShownListViewReachItsWindow) {
    auto* list = Add<TListView>(0, 0, 300, 100);
    list->SetViewStyle(vsReport);
    // The messages below need an existing window, and without one this test would prove nothing,
    // so it stops here.
    ASSERT_TRUE(list->HandleAllocated());
    // Add returns a column that has no caption yet, so the window must take the later caption
    // change and not only the insertion.
    for (const char* caption : {"Адрес", "Значение"}) list->Columns()->Add()->SetCaption(caption);
    ASSERT_EQ(list->Columns()->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        char text[64] = {};
        win::LVCOLUMN col;
        // The mask limits the request to the text, which the window writes into the caller's
        // buffer of 64 bytes.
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
