// Masked edits: the mask's layout of literals and blanks, typing position by position (letters
// refused where digits go, case forced), backspace and delete, the text with or without literals,
// and validation of required positions.
#include "framework/vcl/mask.h"
#include "platform/controls/edit.h"
#include "tests/framework/stdctrls/stdctrls_fixture.h"

using namespace fw;
using stdtest::StdCtrlsTest;
namespace t = qorvel::test;

namespace {

class MaskEdit : public StdCtrlsTest {
protected:
    TMaskEdit* Make(const std::string& mask) {
        auto* e = Add<TMaskEdit>(10, 10, 150, 21);
        e->SetEditMask(mask);
        Process();
        e->SetFocus();
        win::SendMessage(e->Handle(), win::EM_SETSEL, 0, 0);
        return e;
    }
};

TEST_F(MaskEdit, TypingFillsThePositionsAroundTheLiterals) {
    TMaskEdit* e = Make("!99/99/0000;1;_");
    EXPECT_EQ(e->EditText(), "__/__/____");
    EXPECT_EQ(win::GetWindowTextString(e->Handle()), "__/__/____");
    t::TypeText("12x05");  // the letter is refused, the slash is skipped
    EXPECT_EQ(e->EditText(), "12/05/____");
    t::TypeText("2026");
    EXPECT_EQ(e->GetText(), "12/05/2026");
    EXPECT_NO_THROW(e->ValidateEdit());
    t::PressKey(win::VK_BACK);
    EXPECT_EQ(e->EditText(), "12/05/202_");
    EXPECT_THROW(e->ValidateEdit(), EDBEditError);
    // Home and Delete empty the first position; the text shows blanks as spaces.
    t::PressKey(win::VK_HOME);
    t::PressKey(win::VK_DELETE);
    EXPECT_EQ(e->EditText(), "_2/05/202_");
    EXPECT_EQ(e->GetText(), " 2/05/202 ");
}

TEST_F(MaskEdit, CaseLiteralsAndTextWithoutThem) {
    TMaskEdit* e = Make(">LL-000;0;*");
    EXPECT_EQ(e->EditText(), "**-***");
    t::TypeText("ab123");
    EXPECT_EQ(e->EditText(), "AB-123");
    EXPECT_EQ(e->GetText(), "AB123");  // literals are not kept in the text
    e->SetText("cd45");
    EXPECT_EQ(e->EditText(), "CD-45*");
    e->Clear();
    EXPECT_EQ(e->EditText(), "**-***");
    // Cyrillic letters are letters too.
    t::TypeText("яв9");
    EXPECT_EQ(e->EditText(), "ЯВ-9**");
    // Without a mask it is a plain edit.
    e->SetEditMask("");
    EXPECT_FALSE(e->IsMasked());
    e->SetText("свободно");
    EXPECT_EQ(e->GetText(), "свободно");
}

}  // namespace
