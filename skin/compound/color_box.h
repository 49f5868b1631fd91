// TsCustomColorBox / TsColorBox: an extended combo box (list only) whose items are colours, each
// shown as a swatch and, optionally, its name. The list is filled from the framework's named
// colours by groups (standard, extended, system, "none", "default"), optionally preceded by a
// "Custom..." entry that opens the colour dialog, by the dialog's saved custom colours and by
// colours the application adds in OnGetColors.
#pragma once

#include <string>

#include "skin/controls/skinned_combo_ex.h"

namespace skin {

class TsColorDialog;

enum TsColorBoxStyles {
    cbStandardColors,
    cbExtendedColors,
    cbSystemColors,
    cbIncludeNone,
    cbIncludeDefault,
    cbCustomColor,
    cbPrettyNames,
    cbCustomColors,
    cbSavedColors
};
using TsColorBoxStyle = unsigned;  // bit i = TsColorBoxStyles i
constexpr TsColorBoxStyle ColorBoxStyle(TsColorBoxStyles s) {
    return 1u << s;
}

// "Selected" when nothing is selected.
constexpr fw::TColor kNoColorSelected = 0xFF000000u;

using TGetColorsEvent = fw::TMethod<void(fw::TObject* Sender, fw::TComboExItems* Items)>;
using TColorNameEvent = fw::TMethod<void(fw::TObject* Sender, fw::TColor Color, std::string& ColorName)>;

class TsCustomColorBox : public TsCustomComboBoxEx {
    FW_CLASS(TsCustomColorBox, TsCustomComboBoxEx)
public:
    explicit TsCustomColorBox(fw::TComponent* AOwner);
    ~TsCustomColorBox() override;

    void WndProc(fw::TMessage& Message) override;
    bool DrawSkinItem(int Index, const win::RECT& R, win::HDC DC, unsigned State) override;

    TsColorBoxStyle ColorStyle() const { return style_; }
    void SetColorStyle(TsColorBoxStyle Value);
    int Margin() const { return margin_; }
    void SetMargin(int Value);
    fw::TColor Selected() const;
    void SetSelected(fw::TColor Value);
    bool ShowColorName() const { return showColorName_; }
    void SetShowColorName(bool Value);
    fw::TColor DefaultColorColor() const { return defaultColorColor_; }
    void SetDefaultColorColor(fw::TColor Value);
    fw::TColor NoneColorColor() const { return noneColorColor_; }
    void SetNoneColorColor(fw::TColor Value);

    // clNone for a negative index, else the item's colour.
    fw::TColor GetColor(int Index) const;
    std::string GetColorName(int Index) const;
    // The swatch rectangle of an item drawn in R.
    win::RECT ColorRect(const win::RECT& R, unsigned State) const;
    // Refills the list (once the window exists).
    void PopulateList();
    // Opens the shared colour dialog on item 0's colour; true when a colour was accepted.
    virtual bool PickCustomColor();

    TColorNameEvent OnColorName;
    TGetColorsEvent OnGetColors;

    static void Publish(fw::TPublisher<TsCustomColorBox>& p);

protected:
    void CreateWnd() override;
    win::LRESULT WMDrawItem(const fw::TMessage& Message) override;
    void ComboWndProc(fw::TMessage& Message, win::HWND ComboWnd, win::WNDPROC ComboProc) override;

private:
    void AddColor(const std::string& Name);
    // Fills the items; returns the colour to select afterwards.
    fw::TColor FillList();
    void SetItemColor(int Index, fw::TColor Color);

    TsColorBoxStyle style_ = 7;
    bool populatePending_ = true;
    bool listSelected_ = false;
    int dropIndex_ = -1;
    fw::TColor defaultColorColor_ = 0;
    fw::TColor noneColorColor_ = 0;
    fw::TColor selectedColor_ = 0;
    bool showColorName_ = true;
    int margin_ = 0;
};

class TsColorBox : public TsCustomColorBox {
    FW_CLASS(TsColorBox, TsCustomColorBox)
public:
    using TsCustomColorBox::TsCustomColorBox;
};

// The colour dialog shared by every colour box, null until the first custom pick.
TsColorDialog* ColorBoxDialog();
// Frees the shared colour dialog (library shut-down).
void ColorBoxShutdown();

void RegisterColorBox();

}  // namespace skin
