// The library's colour chooser: TsColorDialogForm (read from the resource "TSCOLORDIALOGFORM": a
// main and a custom palette of swatches, a hue/saturation field, a brightness gradient with a
// marker, numeric edits for H, S, B, R, G, B, a hex and a decimal edit, the selected colour and a
// screen colour picker) and TsColorDialog, the component that shows it. Every way of choosing a
// colour ends in SetCurrentColor, which updates all other views without letting them call back.
#pragma once

#include <memory>
#include <string>

#include "framework/vcl/dialogs.h"
#include "framework/vcl/forms.h"
#include "skin/core/colour_maths.h"

namespace fw {
class TShape;
class TPanel;
}  // namespace fw

namespace skin {

class TsColorsPanel;
class TsPanel;
class TsCurrencyEdit;
class TsMaskEdit;
class TsBitBtn;
class TsSpeedButton;
class TsLabel;
class TsSkinProvider;
class TsColorDialog;

/// The colour chooser's form, read from its form description: a main and a custom palette, a
/// hue/saturation field with a brightness gradient, edits for HSB, RGB, hexadecimal and decimal values,
/// the chosen colour and a screen colour picker. TsColorDialog shows it.
class TsColorDialogForm : public fw::TForm {
    FW_CLASS(TsColorDialogForm, fw::TForm)
public:
    /// Reads the form description and builds the hue/saturation image.
    explicit TsColorDialogForm(fw::TComponent* AOwner);
    /// Lets go of the mouse's confinement (the screen picker's).
    ~TsColorDialogForm() override;

    /// The palette of main colours (TsColorDialog's MainColors).
    TsColorsPanel* MainPal = nullptr;
    /// The palette of custom colours.
    TsColorsPanel* AddPal = nullptr;
    /// The hue/saturation field.
    TsPanel* ColorPanel = nullptr;
    /// The brightness gradient beside the field.
    TsPanel* GradPanel = nullptr;
    /// The preview of the chosen colour.
    fw::TShape* SelectedPanel = nullptr;
    /// The hue edit.
    TsCurrencyEdit* sHEdit = nullptr;
    /// The saturation edit.
    TsCurrencyEdit* sSEdit = nullptr;
    /// The brightness edit.
    TsCurrencyEdit* sVEdit = nullptr;
    /// The red edit.
    TsCurrencyEdit* sREdit = nullptr;
    /// The green edit.
    TsCurrencyEdit* sGEdit = nullptr;
    /// The blue edit.
    TsCurrencyEdit* sBEdit = nullptr;
    /// The hexadecimal edit.
    TsMaskEdit* sEditHex = nullptr;
    /// The decimal edit.
    TsCurrencyEdit* sEditDecimal = nullptr;
    TsBitBtn* sBitBtn1 = nullptr;            ///< OK
    TsBitBtn* sBitBtn2 = nullptr;            ///< Cancel
    TsBitBtn* sBitBtn3 = nullptr;            ///< Add to custom colors set
    TsBitBtn* sBitBtn4 = nullptr;            ///< Define colors
    TsBitBtn* sBitBtn5 = nullptr;            ///< Help
    TsSpeedButton* sSpeedButton1 = nullptr;  ///< screen colour picker
    /// The label of the main palette.
    TsLabel* sLabel1 = nullptr;
    /// The label of the custom palette.
    TsLabel* sLabel2 = nullptr;
    /// The form's skin provider.
    TsSkinProvider* sSkinProvider1 = nullptr;

    /// The dialog component that shows this form.
    TsColorDialog* Dialog = nullptr;

    /// Takes the caption and the controls' texts from the library's texts.
    void InitLngCaptions();
    /// The one routine every choice ends in: the preview, HSV and every edit (but the group that
    /// triggered it) follow C.
    void SetCurrentColor(fw::TColor C);
    /// A click or drag in the field: hue and saturation set, brightness from the marker's row.
    void SetInternalColor(int Hue, double Saturation);
    /// The colour of one gradient row (white past the bottom).
    fw::TColor GradToColor(int Row) const;
    /// The first gradient row whose colour is within 2 of C in every component, 0 when none.
    int GetColorCoord(fw::TColor C) const;
    /// The colour chosen now.
    fw::TColor CurrentColor() const;
    /// The row of the brightness marker in the gradient.
    int GradRow() const { return gradRow_; }
    /// The custom palette's swatch the next "Add" fills.
    int NextSlot() const { return nextSlot_; }
    /// The chosen colour as hue, saturation and brightness.
    const TsHSV& HSV() const { return hsv_; }
    /// The screen picker: true while it is open.
    bool Picking() const { return pickForm_ != nullptr; }
    /// The colour of the field image at (X, Y) of the field.
    fw::TColor FieldPixel(int X, int Y) const;

    /// The form's OnShow: starts on the dialog's Color.
    void FormShow(fw::TObject* Sender);
    /// A palette's OnChange: its selected swatch becomes the chosen colour.
    void PalChange(fw::TObject* Sender);
    /// A palette's double click: the same as OK.
    void PalDblClick(fw::TObject* Sender);
    /// The hexadecimal edit's OnChange: its value becomes the chosen colour.
    void EditHexChange(fw::TObject* Sender);
    /// The hexadecimal edit's key filter: hexadecimal digits, Enter and Escape only.
    void EditHexKeyPress(fw::TObject* Sender, char& Key);
    /// The decimal edit's OnChange: its value becomes the chosen colour.
    void EditDecimalChange(fw::TObject* Sender);
    /// The HSB edits' OnChange: their values become the chosen colour.
    void HsvEditChange(fw::TObject* Sender);
    /// The RGB edits' OnChange: their values become the chosen colour.
    void RgbEditChange(fw::TObject* Sender);
    /// OK: closes the form with mrOk.
    void sBitBtn1Click(fw::TObject* Sender);
    /// Cancel: closes the form with mrCancel.
    void sBitBtn2Click(fw::TObject* Sender);
    /// Add: puts the chosen colour into the custom palette.
    void sBitBtn3Click(fw::TObject* Sender);
    /// Define colours: widens the form to show the field and the edits.
    void sBitBtn4Click(fw::TObject* Sender);
    /// Help: asks the application for the dialog's HelpContext.
    void sBitBtn5Click(fw::TObject* Sender);
    /// The screen picker: the next click anywhere on the screen chooses the colour under the mouse.
    void sSpeedButton1Click(fw::TObject* Sender);

    static void Publish(fw::TPublisher<TsColorDialogForm>& p);

private:
    enum Source : unsigned { srcHex = 1, srcDecimal = 2, srcHsv = 4, srcRgb = 8 };

    void FieldPaint(fw::TObject* Sender, fw::TCanvas* Canvas);
    void GradPaint(fw::TObject* Sender, fw::TCanvas* Canvas);
    void FormPaint(fw::TObject* Sender);
    void FieldMouseDown(fw::TObject* Sender, fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y);
    void FieldMouseMove(fw::TObject* Sender, fw::TShiftState Shift, int X, int Y);
    void FieldMouseUp(fw::TObject* Sender, fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y);
    void GradMouseDown(fw::TObject* Sender, fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y);
    void GradMouseMove(fw::TObject* Sender, fw::TShiftState Shift, int X, int Y);
    void GradMouseUp(fw::TObject* Sender, fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y);
    void FormMouseDown(fw::TObject* Sender, fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y);
    void FormMouseMove(fw::TObject* Sender, fw::TShiftState Shift, int X, int Y);
    void FormMouseUp(fw::TObject* Sender, fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y);
    void FieldAt(int X, int Y);
    void GradAt(int Y);
    void CreateFieldBmp();
    void SetMarker();
    // Repaints the marker strip: its background, then the marker.
    void RedrawStrip();
    void DrawMarker(win::HDC DC);
    win::RECT StripRect();
    void ExitPanels();
    // Runs an edit's change with its group marked, then repaints the field.
    void FromEdit(unsigned Group, fw::TColor C);
    void SetEditValue(TsCurrencyEdit* Edit, double Value);
    bool InStrip(int X, int Y);

    // Screen picker.
    void PickPaint(fw::TObject* Sender);
    void PickMouseMove(fw::TObject* Sender, fw::TShiftState Shift, int X, int Y);
    void PickMouseDown(fw::TObject* Sender, fw::TMouseButton Button, fw::TShiftState Shift, int X, int Y);
    void PickKeyDown(fw::TObject* Sender, unsigned short& Key, fw::TShiftState Shift);
    fw::TColor SnapshotPixel(int X, int Y) const;

    std::unique_ptr<fw::TBitmap> fieldBmp_;
    TsHSV hsv_{};
    fw::TColor baseColor_ = 0xFFFFFF;
    fw::TColor preview_ = 0;
    win::POINT pickPoint_{0, 0};
    bool fieldDragging_ = false;
    bool gradDragging_ = false;
    int gradRow_ = 0;
    bool fromGradient_ = false;
    bool updating_ = false;
    unsigned editSource_ = 0;
    int nextSlot_ = 0;

    fw::TForm* pickForm_ = nullptr;
    fw::TPanel* pickPanel_ = nullptr;
    std::unique_ptr<fw::TBitmap> snapshot_;
    win::POINT snapshotOrigin_{0, 0};
    fw::TColor pickedColor_ = 0;
};

/// The skinned colour dialog: without a default skin manager (or with StandardDlg) the framework's
/// dialog, else the library's form. Custom colours are taken over on OK and on Cancel alike.
class TsColorDialog : public fw::TColorDialog {
    FW_CLASS(TsColorDialog, fw::TColorDialog)
public:
    /// Makes the dialog component, owned by `AOwner`.
    explicit TsColorDialog(fw::TComponent* AOwner);
    /// Frees the dialog and its main colours.
    ~TsColorDialog() override;
    /// Shows the chooser (see the class); true on OK, with Color the colour chosen.
    bool Execute() override;

    /// The colours of the main palette, one a line (empty: the library's); the setter copies them.
    ///@{
    fw::TStrings* MainColors() const { return mainColors_.get(); }
    void SetMainColors(fw::TStrings* Value);
    ///@}
    /// Whether the framework's colour dialog is shown instead of the library's.
    ///@{
    bool StandardDlg() const { return standardDlg_; }
    void SetStandardDlg(bool Value) { standardDlg_ = Value; }
    ///@}

    static void Publish(fw::TPublisher<TsColorDialog>& p);

private:
    std::unique_ptr<fw::TStringList> mainColors_;
    bool standardDlg_ = false;
};

/// Makes TsColorDialog known to form descriptions (the library's start-up calls it).
void RegisterColorDialog();

}  // namespace skin
