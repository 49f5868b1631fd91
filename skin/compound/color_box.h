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

/// The groups of colours a colour box lists, and its options: standard, extended and system colours,
/// a "none" and a "default" entry, a "Custom..." entry that opens the colour dialog, readable names,
/// the application's colours (OnGetColors) and the dialog's saved colours.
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
using TsColorBoxStyle = unsigned;  ///< A set of TsColorBoxStyles: bit i stands for value i.
/// The style bit of one TsColorBoxStyles value.
constexpr TsColorBoxStyle ColorBoxStyle(TsColorBoxStyles s) {
    return 1u << s;
}

/// "Selected" when nothing is selected.
constexpr fw::TColor kNoColorSelected = 0xFF000000u;

/// Asked to add the application's own colours to a colour box's items.
using TGetColorsEvent = fw::TMethod<void(fw::TObject* Sender, fw::TComboExItems* Items)>;
/// Asked for the name a colour box shows for a colour; may replace ColorName.
using TColorNameEvent = fw::TMethod<void(fw::TObject* Sender, fw::TColor Color, std::string& ColorName)>;

/// A skinned combo box (list only) whose items are colours, each shown as a swatch and, optionally, its
/// name; the list is filled from the groups ColorStyle names. TsColorBox publishes it.
class TsCustomColorBox : public TsCustomComboBoxEx {
    FW_CLASS(TsCustomColorBox, TsCustomComboBoxEx)
public:
    /// Makes the colour box, owned by `AOwner`, listing the standard colours.
    explicit TsCustomColorBox(fw::TComponent* AOwner);
    /// Frees the box's items.
    ~TsCustomColorBox() override;

    /// The skinned combo box's message path; choosing "Custom..." from the list opens the colour dialog
    /// first (cancelled, the box keeps its selection).
    void WndProc(fw::TMessage& Message) override;
    /// Draws one item (swatch and name) on the skin into R of DC.
    bool DrawSkinItem(int Index, const win::RECT& R, win::HDC DC, unsigned State) override;

    /// Which groups of colours and entries the list holds (ColorBoxStyle bits); setting it refills the list.
    ///@{
    TsColorBoxStyle ColorStyle() const { return style_; }
    void SetColorStyle(TsColorBoxStyle Value);
    ///@}
    /// The space around each swatch, in pixels.
    ///@{
    int Margin() const { return margin_; }
    void SetMargin(int Value);
    ///@}
    /// The colour of the selected item (kNoColorSelected: none); setting it selects that colour's item,
    /// or the "Custom..." entry (which takes the colour) when no item holds it.
    ///@{
    fw::TColor Selected() const;
    void SetSelected(fw::TColor Value);
    ///@}
    /// Whether the items show the colour's name beside the swatch.
    ///@{
    bool ShowColorName() const { return showColorName_; }
    void SetShowColorName(bool Value);
    ///@}
    /// The colour the "default" entry stands for.
    ///@{
    fw::TColor DefaultColorColor() const { return defaultColorColor_; }
    void SetDefaultColorColor(fw::TColor Value);
    ///@}
    /// The colour the "none" entry is drawn with.
    ///@{
    fw::TColor NoneColorColor() const { return noneColorColor_; }
    void SetNoneColorColor(fw::TColor Value);
    ///@}

    /// clNone for a negative index, else the item's colour.
    fw::TColor GetColor(int Index) const;
    /// The name shown for item `Index`.
    std::string GetColorName(int Index) const;
    /// The swatch rectangle of an item drawn in R.
    win::RECT ColorRect(const win::RECT& R, unsigned State) const;
    /// Refills the list (once the window exists).
    void PopulateList();
    /// Opens the shared colour dialog on item 0's colour; true when a colour was accepted.
    virtual bool PickCustomColor();

    /// Asked for each colour's shown name.
    TColorNameEvent OnColorName;
    /// Asked to add the application's colours (with cbCustomColors).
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

/// The skinned colour box: TsCustomColorBox with its properties published for form descriptions.
class TsColorBox : public TsCustomColorBox {
    FW_CLASS(TsColorBox, TsCustomColorBox)
public:
    using TsCustomColorBox::TsCustomColorBox;
};

/// The colour dialog shared by every colour box, null until the first custom pick.
TsColorDialog* ColorBoxDialog();
/// Frees the shared colour dialog (library shut-down).
void ColorBoxShutdown();

/// Makes TsColorBox known to form descriptions (the library's start-up calls it).
void RegisterColorBox();

}  // namespace skin
