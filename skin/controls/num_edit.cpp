/*
 * Holds a number behind a combo edit and keeps value_ and the edit text in step. Typed text
 * becomes the value in UpdateData or SetText, through TextToValText, StrToFloat and CheckValue,
 * and the value becomes text again in DataChanged. DisplayFormat shapes what is painted without
 * the focus: PaintText draws GetDisplayText into the skin's cache, while the text underneath stays
 * plain. KeyPress and IsValidChar filter single keys; Paste suspends that filter and converts the
 * whole text afterwards. The flag formatting_ marks the writes made by this code itself, so that
 * Change does not answer them.
 */
#include "skin/controls/num_edit.h"

#include <algorithm>
#include <cmath>

#include "framework/rtl/scope_guard.h"
#include "framework/rtl/sysutils.h"
#include "platform/controls/edit.h"
#include "platform/sys/utf8.h"
#include "platform/win/winuser.h"
#include "skin/controls/skinned_control.h"
#include "skin/core/consts.h"
#include "skin/core/core_state.h"
#include "skin/core/messages.h"
#include "skin/core/services.h"
#include "skin/core/skin_look.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/text_paint.h"

namespace skin {

namespace {

// Three sections, for positive, negative and zero values: a zero is painted as 0, not as 0.00.
constexpr const char* kDefFormat = "### ### ##0.00;-### ### ##0.00;0";

char DecimalSep() {
    return fw::FormatSettings.DecimalSeparator;
}
char ThousandSep() {
    return fw::FormatSettings.ThousandSeparator;
}

}  // namespace

TsCustomNumEdit::TsCustomNumEdit(fw::TComponent* AOwner) : TsCustomComboEdit(AOwner) {
    // A virtual call in a constructor runs this class's DefFormat, so a descendant's override has
    // no effect here.
    displayFormat_ = DefFormat();
    SetMaxLength(0);
    // The qualified call sets the native edit's alignment; this class's own SetAlignment changes
    // only numAlignment_, which PaintText uses.
    TsCustomComboEdit::SetAlignment(fw::taLeftJustify);
    DataChanged();
    SetPopupWidth(213);
    SetPopupHeight(149);
}

TsCustomNumEdit::~TsCustomNumEdit() {
    fw::TWinControl* popup = PopupWindow();
    // Cleared before the delete, so nothing that runs while the popup is destroyed finds it
    // through the edit.
    SetPopupWindow(nullptr);
    // The calculator form is a component the edit owns: freed before its owner, it leaves the
    // owner's list.
    delete popup;
}

std::string TsCustomNumEdit::DefFormat() const {
    return kDefFormat;
}

// ---- Value and text ----------------------------------------------------------------------------------

double TsCustomNumEdit::CheckValue(double X) const {
    if (minValue_ == maxValue_) return X;
    if (minValue_ < maxValue_) return std::clamp(X, minValue_, maxValue_);
    // From here on MinValue is greater than MaxValue. With 5 and 0 only the lower limit holds, so
    // 3 becomes 5; with 0 and -5 only the upper one holds, so -2 becomes -5.
    if (maxValue_ == 0) return X < minValue_ ? minValue_ : X;
    if (minValue_ == 0) return X > maxValue_ ? maxValue_ : X;
    return X;
}

// Group separators go first, then a '.' or ',' that is neither separator becomes the decimal one.
// With ',' for decimals and '.' for groups "1.234,5" gives "1234,5"; with ',' and a space "1
// 234.5" gives the same. A lone "-" becomes "-0", so a number that is just being started still
// converts.
std::string TsCustomNumEdit::TextToValText(const std::string& S) {
    std::string r = DelRSpace(S);
    std::size_t first = r.find_first_not_of(' ');
    r = first == std::string::npos ? std::string() : r.substr(first);
    const char dec = DecimalSep(), th = ThousandSep();
    if (dec != th) r.erase(std::remove(r.begin(), r.end(), th), r.end());
    if (dec != '.' && th != '.') std::replace(r.begin(), r.end(), '.', dec);
    if (dec != ',' && th != ',') std::replace(r.begin(), r.end(), ',', dec);
    if (r.empty()) return "0";
    if (r == "-") return "-0";
    return r;
}

std::string TsCustomNumEdit::GetText() const {
    std::string s = RawText();
    s = DelChars(s, '?');
    s = DelChars(s, '\r');
    return DelChars(s, '\n');
}

// Text is ignored while a form description is read. StrToFloat throws before value_ is assigned,
// so a text that does not convert leaves both value and text as they were.
void TsCustomNumEdit::SetText(const std::string& S) {
    if (HasState(fw::csReading)) return;
    value_ = CheckValue(fw::StrToFloat(TextToValText(S)));
    DataChanged();
    SkinData()->Invalidate();
}

// The sign is taken off first so that a "0" can be put before the digits: "" reads as 0 and "-.5"
// as -0.5. Only value_ changes; the text is not rewritten, and a failed conversion leaves value_
// alone.
void TsCustomNumEdit::UpdateData() {
    std::string s = GetText();
    double sign = 1;
    if (!s.empty() && s[0] == '-') {
        sign = -1;
        s.erase(0, 1);
    }
    // The limits apply to the signed value: a pasted "-7" does not pass a lower limit of 0.
    value_ = CheckValue(sign * fw::StrToFloat(TextToValText("0" + s)));
}

double TsCustomNumEdit::Value() {
    // In the designer the stored value is returned without reading the text.
    if (!HasState(fw::csDesigning)) {
        try {
            UpdateData();
        } catch (const fw::Exception&) {
            value_ = minValue_;
        }
    }
    return value_;
}

void TsCustomNumEdit::SetValue(double X) {
    value_ = CheckValue(X);
    DataChanged();
    SkinData()->Invalidate();
}

long long TsCustomNumEdit::AsInteger() {
    return static_cast<long long>(std::trunc(Value()));
}

void TsCustomNumEdit::SetMinValue(double X) {
    if (minValue_ == X) return;
    minValue_ = X;
    // Puts the value last taken within the new limits and writes it over the text; the text is not
    // read first.
    SetValue(value_);
}

void TsCustomNumEdit::SetMaxValue(double X) {
    if (maxValue_ == X) return;
    maxValue_ = X;
    SetValue(value_);
}

void TsCustomNumEdit::SetDecimalPlaces(unsigned N) {
    if (decimalPlaces_ == N) return;
    // Only the text is rounded to the new number of places; value_ keeps its precision until the
    // text is read again.
    decimalPlaces_ = N;
    DataChanged();
    SkinData()->Invalidate();
}

void TsCustomNumEdit::SetDisplayFormat(const std::string& S) {
    if (displayFormat_ == S) return;
    displayFormat_ = S;
    SkinData()->Invalidate();
    DataChanged();
}

void TsCustomNumEdit::SetAlignment(fw::TAlignment A) {
    numAlignment_ = A;
    SkinData()->Invalidate();
}

void TsCustomNumEdit::Clear() {
    // The empty text converts to 0, which CheckValue may move: with limits 5 and 10 the edit holds
    // 5 afterwards.
    SetText("");
}

void TsCustomNumEdit::Reset() {
    DataChanged();
    SelectAll();
}

// Each '#' is an optional decimal: with two places the format is "0.##", so 1.5 is written as
// "1.5" and 1.239 as "1.24". An edit with an EditMask is left alone.
void TsCustomNumEdit::DataChanged() {
    if (!EditMask().empty()) return;
    const std::string f =
        decimalPlaces_ == 0 ? std::string("0") : "0." + MakeStr('#', static_cast<int>(decimalPlaces_));
    // The earlier state is put back instead of false, so a nested call does not end the outer
    // one's protection.
    const bool was = formatting_;
    formatting_ = true;
    const auto restore = fw::OnScopeExit([&] { formatting_ = was; });
    SetRawText(fw::FormatFloat(f, value_));
}

std::string TsCustomNumEdit::GetDisplayText() {
    if (focused_) return RawText();
    double v = 0;
    // Converts without throwing, since this runs during painting; a text that is no number is
    // shown as it stands, and value_ is not touched.
    if (!fw::TryStrToFloat(TextToValText(GetText()), v)) return RawText();
    return displayFormat_.empty() ? fw::FloatToStr(v) : fw::FormatFloat(displayFormat_, v);
}

// ---- Typing ------------------------------------------------------------------------------------------

bool TsCustomNumEdit::IsValidChar(char Key) {
    // With both limits equal there is no limit, so the minus stays allowed even though MinValue is
    // 0.
    if (Key == '-' && minValue_ >= 0 && minValue_ != maxValue_) return false;
    // The text as it would be: the selection replaced by the key.
    std::u32string text = win::utf8::Decode(RawText());
    // Positions count characters, hence the decoded text; the clamps keep the replaced range
    // inside it.
    const int start = std::clamp(SelStart(), 0, static_cast<int>(text.size()));
    const int length = std::clamp(SelLength(), 0, static_cast<int>(text.size()) - start);
    text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(length), 1,
                 static_cast<char32_t>(static_cast<unsigned char>(Key)));
    const std::string candidate = TextToValText(win::utf8::Encode(text));
    const std::size_t p = candidate.find(DecimalSep());
    if (p != std::string::npos) {
        // An exponent does not count as decimals: in "1.25E3" the separator is at 1 and the E at
        // 4, which gives 4 - 1 - 1 = 2.
        const std::size_t e = fw::UpperCase(candidate).find('E', p);
        const std::size_t decimals = (e != std::string::npos ? e : candidate.size()) - p - 1;
        if (decimals > decimalPlaces_) return false;
    }
    // The float check reads '.' as the decimal point.
    std::string plain = candidate;
    std::replace(plain.begin(), plain.end(), DecimalSep(), '.');
    double v = 0;
    if (!IsValidFloat(plain, v)) return false;
    // Of the limits only the sign is checked while typing. With limits 10 and 50 the 2 of "25" has
    // to pass although it is below 10; CheckValue applies the limits when the value is taken.
    return !(v < 0 && minValue_ >= 0 && maxValue_ > 0);
}

void TsCustomNumEdit::Refuse() {
    if (beepOnError_) win::MessageBeep(0);
}

// The separator is translated before the combo edit and the checks see the key. Escape has to be
// tested before the control characters, as it is one of them. The unsigned comparison keeps bytes
// from 0x80 up from counting as negative and slipping past IsValidChar.
void TsCustomNumEdit::KeyPress(char& Key) {
    if ((Key == '.' || Key == ',') && Key != ThousandSep()) Key = DecimalSep();
    TsCustomComboEdit::KeyPress(Key);
    if (Key == 0 || pasting_) return;  // taken by the combo edit (Enter), or part of a paste
    if (Key == '\x1b') {
        Reset();
        Key = 0;
        return;
    }
    // Backspace and the clipboard keys are no typed characters: the edit handles them (a paste
    // is checked as a whole).
    if (static_cast<unsigned char>(Key) < 0x20) return;
    if (!IsValidChar(Key)) {
        Key = 0;
        Refuse();
    }
}

void TsCustomNumEdit::Change() {
    if (formatting_) return;
    // Reformatting comes before the inherited call, so whoever is notified there sees the final
    // text.
    if (formatOnEditing_ && focused_) ReformatEditText();
    TsCustomComboEdit::Change();
}

void TsCustomNumEdit::ReformatEditText() {
    const bool was = formatting_;
    formatting_ = true;
    const auto restore = fw::OnScopeExit([&] { formatting_ = was; });
    std::string s = RawText();
    const int before = static_cast<int>(win::utf8::Count(s));
    const int caret = HandleAllocated() ? SelStart() : 0;
    // "" and "-" are spared, as TextToValText would turn them into "0" and "-0" under the user's
    // hands.
    if (!s.empty() && s != "-") s = TextToValText(s);
    s = FormatFloatStr(s, displayFormat_.find(',') != std::string::npos);
    SetRawText(s);
    // The caret moves by as much as the text grew: if "1234" became "1,234", a caret at 4 goes to
    // 4 + 5 - 4 = 5.
    if (HandleAllocated() && win::GetFocus() == Handle() && !HasState(fw::csDesigning))
        SetSelStart(caret + static_cast<int>(win::utf8::Count(s)) - before);
}

// ---- Focus and clipboard -----------------------------------------------------------------------------

void TsCustomNumEdit::SetFocused(bool Value) {
    if (focused_ == Value) return;
    focused_ = Value;
    if (!(focused_ && AutoSelect())) SkinData()->Invalidate();
    DataChanged();
}

void TsCustomNumEdit::Enter(fw::TMessage& m) {
    SetFocused(true);
    if (formatOnEditing_) ReformatEditText();
    TsCustomComboEdit::WndProc(m);
}

// UpdateData must run before SetFocused(false), which writes value_ over the text. On an error
// focused_ stays true and the combo edit does not get the message.
void TsCustomNumEdit::Exit(fw::TMessage& m) {
    try {
        if (checkOnExit_ && !HasState(fw::csDesigning)) CheckValue(fw::StrToFloat(TextToValText(RawText())));
        UpdateData();
    } catch (const fw::Exception&) {
        // The focus stays in the edit with its text selected; the error is shown.
        SelectAll();
        if (CanFocus()) SetFocus();
        throw;
    }
    SetFocused(false);
    // Drops the selection and puts the caret at the start.
    if (HandleAllocated()) win::SendMessage(Handle(), win::EM_SETSEL, 0, 0);
    TsCustomComboEdit::WndProc(m);
}

// On success the value is taken and the text stays as pasted. On failure the old text returns,
// selected, with the refusal beep; unlike in Exit the exception ends here.
void TsCustomNumEdit::Paste(fw::TMessage& m) {
    const std::string saved = RawText();
    try {
        {
            // The pasted characters arrive one by one: the text is checked as a whole afterwards.
            pasting_ = true;
            // Reset at the end of the inner block, also when the combo edit throws, so that later
            // keys are filtered again.
            const auto done = fw::OnScopeExit([this] { pasting_ = false; });
            TsCustomComboEdit::WndProc(m);
        }
        UpdateData();
    } catch (const fw::Exception&) {
        SetRawText(saved);
        SelectAll();
        if (CanFocus()) SetFocus();
        Refuse();
    }
}

void TsCustomNumEdit::WndProc(fw::TMessage& m) {
    switch (m.Msg) {
        case fw::CM_MOUSEENTER:
            if (SkinData()->Skinned() && !HasState(fw::csDesigning)) {
                SkinData()->Hovered = true;
                if (DefaultManager != nullptr && HandleAllocated())
                    LookOf(DefaultManager)->SetActiveControl(Handle());
                ShowGlowingIfNeeded(SkinData(), false, nullptr);
                // The frame differs under the mouse, so the cache is marked stale before
                // WM_NCPAINT is sent.
                SkinData()->BackgroundStale = true;
                if (HandleAllocated()) win::SendMessage(Handle(), win::WM_NCPAINT, 0, 0);
                // The program's OnMouseEnter, as every control raises it (its handler may free the
                // edit: nothing follows).
                if (m.LParam == 0) OnMouseEnter(this);
                return;
            }
            break;
        case fw::CM_ENTER:
            Enter(m);
            return;
        case fw::CM_EXIT:
            Exit(m);
            return;
        case win::WM_PASTE:
            Paste(m);
            return;
        default:
            break;
    }
    TsCustomComboEdit::WndProc(m);
}

// ---- Painting and the popup --------------------------------------------------------------------------

void TsCustomNumEdit::PaintText() {
    // The cache bitmap must exist already; nothing here creates it.
    fw::TCanvas* canvas = SkinData()->CacheBitmap->Canvas();
    canvas->Font()->Assign(Font());
    const int b = BorderWidth();
    // The button's width is left free: at width 100 with a border of 3 and a button of 20 the text
    // ends at 77.
    const win::RECT r{b, b, Width() - b - (ShowButton() && Button() != nullptr ? Button()->Width() : 0),
                      Height() - b};
    const fw::TAlignment align = IsActive() ? fw::taLeftJustify : numAlignment_;
    std::string text;
    win::UINT flags = GetStringFlags(this, align);
    if (PasswordChar() != 0) {
        // One mask character for each character of the text, not for each UTF-8 byte.
        mvFillString(text, static_cast<int>(win::utf8::Count(RawText())), PasswordChar());
        flags |= win::DT_NOPREFIX | win::DT_SINGLELINE | win::DT_WORDBREAK;
    } else {
        text = GetDisplayText();
        flags |= win::DT_NOPREFIX;
    }
    if (text.empty()) return;
    mvWriteTextEx(canvas, &text, Enabled(), r, flags, SkinData(), ControlIsActive(SkinData()));
}

void TsCustomNumEdit::PopupWindowShow() {
    TsCalculatorPopup& calculator = RequireService<TsCalculatorPopup>();
    CoreState().FadingForbidden = true;
    const auto restore = fw::OnScopeExit([] { CoreState().FadingForbidden = false; });
    // The window of the last opening, null at first, is handed in and the result is kept, for the
    // next opening and for the destructor. It must be set before the inherited call shows it.
    SetPopupWindow(calculator.PreparePopup(this, PopupWindow()));
    TsCustomComboEdit::PopupWindowShow();
}

// The defaults given here repeat the fields' initial values; the two have to change together.
void TsCustomNumEdit::Publish(fw::TPublisher<TsCustomNumEdit>& p) {
    p.Enum("Alignment", {"taLeftJustify", "taRightJustify", "taCenter"}, &TsCustomNumEdit::Alignment,
           &TsCustomNumEdit::SetAlignment)
        .SetDefault(fw::taRightJustify);
    p.Bool("BeepOnError", &TsCustomNumEdit::BeepOnError, &TsCustomNumEdit::SetBeepOnError).SetDefault(1);
    p.Bool("CheckOnExit", &TsCustomNumEdit::CheckOnExit, &TsCustomNumEdit::SetCheckOnExit).SetDefault(0);
    p.Int("DecimalPlaces", &TsCustomNumEdit::DecimalPlaces, &TsCustomNumEdit::SetDecimalPlaces).SetDefault(2);
    p.Str("DisplayFormat", &TsCustomNumEdit::DisplayFormat, &TsCustomNumEdit::SetDisplayFormat).Stored =
        [](const fw::TObject* o) {
            const auto* e = static_cast<const TsCustomNumEdit*>(o);
            return e->DisplayFormat() != e->DefFormat();
        };
    p.Float("MaxValue", &TsCustomNumEdit::MaxValue, &TsCustomNumEdit::SetMaxValue);
    p.Float("MinValue", &TsCustomNumEdit::MinValue, &TsCustomNumEdit::SetMinValue);
    // Reads StoredValue, so fetching the property neither converts the text nor changes value_.
    p.Float("Value", &TsCustomNumEdit::StoredValue, &TsCustomNumEdit::SetValue);
}

// ---- The published classes ---------------------------------------------------------------------------

TsCalcEdit::TsCalcEdit(fw::TComponent* AOwner) : TsCustomNumEdit(AOwner) {
    SetDefBmpID(bgCalculator);
}

TsCurrencyEdit::TsCurrencyEdit(fw::TComponent* AOwner) : TsCustomNumEdit(AOwner) {
    SkinData()->CtrlCode = 41;
    SetWidth(80);
    // No button shows: it is taken off, made 0 wide and put back.
    TsEditButton* b = Button();
    b->SetParent(nullptr);
    // At width 0 PaintText takes nothing off for the button.
    b->SetWidth(0);
    b->SetParent(this);
}

void TsCurrencyEdit::CreateParams(fw::TCreateParams& Params) {
    TsCustomNumEdit::CreateParams(Params);
    // The flag can only be cleared after the inherited call has built the style.
    Params.Style &= ~static_cast<win::DWORD>(win::ES_MULTILINE);
}

void RegisterNumEdits() {
    fw::RegisterClasses<TsCalcEdit, TsCurrencyEdit>();
}

}  // namespace skin
