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

class TsColorDialogForm : public fw::TForm {
    FW_CLASS(TsColorDialogForm, fw::TForm)
public:
    // Reads the form description and builds the hue/saturation image.
    explicit TsColorDialogForm(fw::TComponent* AOwner);
    ~TsColorDialogForm() override;

    TsColorsPanel* MainPal = nullptr;
    TsColorsPanel* AddPal = nullptr;
    TsPanel* ColorPanel = nullptr;
    TsPanel* GradPanel = nullptr;
    fw::TShape* SelectedPanel = nullptr;
    TsCurrencyEdit* sHEdit = nullptr;
    TsCurrencyEdit* sSEdit = nullptr;
    TsCurrencyEdit* sVEdit = nullptr;
    TsCurrencyEdit* sREdit = nullptr;
    TsCurrencyEdit* sGEdit = nullptr;
    TsCurrencyEdit* sBEdit = nullptr;
    TsMaskEdit* sEditHex = nullptr;
    TsCurrencyEdit* sEditDecimal = nullptr;
    TsBitBtn* sBitBtn1 = nullptr;            // OK
    TsBitBtn* sBitBtn2 = nullptr;            // Cancel
    TsBitBtn* sBitBtn3 = nullptr;            // Add to custom colors set
    TsBitBtn* sBitBtn4 = nullptr;            // Define colors
    TsBitBtn* sBitBtn5 = nullptr;            // Help
    TsSpeedButton* sSpeedButton1 = nullptr;  // screen colour picker
    TsLabel* sLabel1 = nullptr;
    TsLabel* sLabel2 = nullptr;
    TsSkinProvider* sSkinProvider1 = nullptr;

    TsColorDialog* Dialog = nullptr;

    void InitLngCaptions();
    // The one routine every choice ends in: the preview, HSV and every edit (but the group that
    // triggered it) follow C.
    void SetCurrentColor(fw::TColor C);
    // A click or drag in the field: hue and saturation set, brightness from the marker's row.
    void SetInternalColor(int Hue, double Saturation);
    // The colour of one gradient row (white past the bottom).
    fw::TColor GradToColor(int Row) const;
    // The first gradient row whose colour is within 2 of C in every component, 0 when none.
    int GetColorCoord(fw::TColor C) const;
    fw::TColor CurrentColor() const;
    int GradRow() const { return gradRow_; }
    int NextSlot() const { return nextSlot_; }
    const TsHSV& HSV() const { return hsv_; }
    // The screen picker: true while it is open.
    bool Picking() const { return pickForm_ != nullptr; }
    // The colour of the field image at (X, Y) of the field.
    fw::TColor FieldPixel(int X, int Y) const;

    void FormShow(fw::TObject* Sender);
    void PalChange(fw::TObject* Sender);
    void PalDblClick(fw::TObject* Sender);
    void EditHexChange(fw::TObject* Sender);
    void EditHexKeyPress(fw::TObject* Sender, char& Key);
    void EditDecimalChange(fw::TObject* Sender);
    void HsvEditChange(fw::TObject* Sender);
    void RgbEditChange(fw::TObject* Sender);
    void sBitBtn1Click(fw::TObject* Sender);
    void sBitBtn2Click(fw::TObject* Sender);
    void sBitBtn3Click(fw::TObject* Sender);
    void sBitBtn4Click(fw::TObject* Sender);
    void sBitBtn5Click(fw::TObject* Sender);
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

// The form while a caller shows it, null otherwise.
extern TsColorDialogForm* sColorDialogForm;

// The skinned colour dialog: without a default skin manager (or with StandardDlg) the framework's
// dialog, else the library's form. Custom colours are taken over on OK and on Cancel alike.
class TsColorDialog : public fw::TColorDialog {
    FW_CLASS(TsColorDialog, fw::TColorDialog)
public:
    explicit TsColorDialog(fw::TComponent* AOwner);
    ~TsColorDialog() override;
    bool Execute() override;

    fw::TStrings* MainColors() const { return mainColors_.get(); }
    void SetMainColors(fw::TStrings* Value);
    bool StandardDlg() const { return standardDlg_; }
    void SetStandardDlg(bool Value) { standardDlg_ = Value; }

    static void Publish(fw::TPublisher<TsColorDialog>& p);

private:
    std::unique_ptr<fw::TStringList> mainColors_;
    bool standardDlg_ = false;
};

void RegisterColorDialog();

}  // namespace skin
