// The clipboard object: text in and out, clearing, nested opening, a clipboard held by another
// window, whole characters in short buffers, and text an edit control pastes.
#include "framework/vcl/clipbrd.h"
#include "tests/framework/stdctrls/stdctrls_fixture.h"

using namespace fw;
using stdtest::StdCtrlsTest;

namespace {

class ClipboardTest : public StdCtrlsTest {};

TEST_F(ClipboardTest, TextGoesInAndOutAndClears) {
    TClipboard* c = Clipboard();
    c->SetAsText("Уставка 12,5");
    EXPECT_TRUE(c->HasFormat(win::CF_TEXT));
    EXPECT_EQ(c->AsText(), "Уставка 12,5");
    char small[6] = {};
    EXPECT_EQ(c->GetTextBuf(small, sizeof small), 4);  // "Ус" is four bytes; a fifth would split "т"
    EXPECT_STREQ(small, "Ус");
    c->Clear();
    EXPECT_FALSE(c->HasFormat(win::CF_TEXT));
    EXPECT_EQ(c->AsText(), "");
    TStringList lines;
    lines.Add("a");
    lines.Add("b");
    c->Assign(&lines);
    EXPECT_EQ(c->AsText(), lines.Text());
}

TEST_F(ClipboardTest, AnEditPastesWhatWasPutThere) {
    Clipboard()->SetAsText("COM3");
    auto* edit = Add<TEdit>(10, 10, 100, 21);
    Process();
    edit->PasteFromClipboard();
    EXPECT_EQ(edit->Text(), "COM3");
    edit->SelectAll();
    edit->SetSelText("9600");
    edit->SelectAll();
    edit->CopyToClipboard();
    EXPECT_EQ(Clipboard()->AsText(), "9600");
}

TEST_F(ClipboardTest, NestedOpeningAndAClipboardHeldElsewhere) {
    TClipboard* c = Clipboard();
    c->Open();
    c->SetAsText("one");
    c->SetAsText("two");
    c->Close();
    EXPECT_EQ(c->AsText(), "two");
    ASSERT_TRUE(win::OpenClipboard(form->Handle()));
    EXPECT_THROW(c->Open(), EClipboardException);
    win::CloseClipboard();
    EXPECT_NO_THROW(c->Open());
    c->Close();
}

}  // namespace
