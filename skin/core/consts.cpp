/*
 * Holds the library's shared display texts and some shared defaults, and fills and empties them
 * under a start count. LibraryTexts pairs each string resource number with the address of the
 * variable that receives the text; ConstStartup walks this table to load the texts and
 * ConstShutdown walks it again to clear them. Each startup needs a matching shutdown, and only the
 * first and the last of them do any work. The shell image lists are made separately, by
 * InitShellImageLists, and are released by the last shutdown.
 */
#include "skin/core/consts.h"

#include <memory>
#include <vector>

#include "framework/vcl/imglist.h"
#include "platform/gdi/gdi.h"
#include "platform/shell/shellapi.h"
#include "platform/sys/resources.h"

namespace skin {

// These texts are empty until ConstStartup has run, so code that runs earlier, such as static
// initialisers, must not rely on them. A new text needs a variable here and a row in LibraryTexts;
// without the row it is neither loaded nor cleared.
std::string mvs_MsgDlgOK;
std::string mvs_MsgDlgCancel;
std::string mvs_MsgDlgHelp;
std::string mvs_RestoreStr;
std::string mvs_MoveStr;
std::string mvs_SizeStr;
std::string mvs_MinimizeStr;
std::string mvs_MaximizeStr;
std::string mvs_CloseStr;
std::string mvs_FileOpen;
std::string mvs_AvailSkins;
std::string mvs_InternalSkin;
std::string mvs_ErrorSettingCount;
std::string mvs_ListBoxMustBeVirtual;
std::string mvs_ColorDlgAdd;
std::string mvs_ColorDlgDefine;
std::string mvs_ColorDlgMainPal;
std::string mvs_ColorDlgAddPal;
std::string mvs_ColorDlgTitle;
std::string mvs_ColorDlgRed;
std::string mvs_ColorDlgGreen;
std::string mvs_ColorDlgBlue;
std::string mvs_ColorDlgDecimal;
std::string mvs_ColorDlgHex;
std::string mvs_FrameAdapterError1;
std::string mvs_HintDsgnTitle;
std::string mvs_HintDsgnPreserved;
std::string mvs_HintDsgnStyle;
std::string mvs_HintDsgnBevelWidth;
std::string mvs_Blur;
std::string mvs_HintDsgnArrowLength;
std::string mvs_HintDsgnHorizMargin;
std::string mvs_HintDsgnVertMargin;
std::string mvs_HintDsgnRadius;
std::string mvs_HintDsgnMaxWidth;
std::string mvs_HintDsgnPauseHide;
std::string mvs_Percent;
std::string mvs_HintDsgnOffset;
std::string mvs_HintDsgnTransparency;
std::string mvs_HintDsgnNoPicture;
std::string mvs_Font;
std::string mvs_Texture;
std::string mvs_HintDsgnLoad;
std::string mvs_HintDsgnSave;
std::string mvs_HintDsgnColor;
std::string mvs_HintDsgnBorderTop;
std::string mvs_HintDsgnBorderBottom;
std::string mvs_Shadow;
std::string mvs_Background;
std::string mvs_Gradient;
std::string mvs_PreviewHint;
std::string mvs_Root;
std::string mvs_SelectDir;
std::string mvs_Create;
std::string mvs_DirWithSkins;
std::string mvs_SelectSkinTitle;
std::string mvs_SkinPreview;

// The table is built on the first call and holds addresses, not copies, so it stays valid however
// often the texts are reloaded. The array size must equal the number of rows: too large a size
// would leave rows with a null Text, which ConstStartup would write through.
const std::array<TLibraryText, 57>& LibraryTexts() {
    static const std::array<TLibraryText, 57> texts = {{TLibraryText{58992, &mvs_MsgDlgOK},
                                                        TLibraryText{58991, &mvs_MsgDlgCancel},
                                                        TLibraryText{58990, &mvs_MsgDlgHelp},
                                                        TLibraryText{58981, &mvs_RestoreStr},
                                                        TLibraryText{58980, &mvs_MoveStr},
                                                        TLibraryText{58979, &mvs_SizeStr},
                                                        TLibraryText{58978, &mvs_MinimizeStr},
                                                        TLibraryText{58977, &mvs_MaximizeStr},
                                                        TLibraryText{58976, &mvs_CloseStr},
                                                        TLibraryText{58970, &mvs_FileOpen},
                                                        TLibraryText{58964, &mvs_AvailSkins},
                                                        TLibraryText{58963, &mvs_InternalSkin},
                                                        TLibraryText{58962, &mvs_ErrorSettingCount},
                                                        TLibraryText{58961, &mvs_ListBoxMustBeVirtual},
                                                        TLibraryText{58960, &mvs_ColorDlgAdd},
                                                        TLibraryText{58959, &mvs_ColorDlgDefine},
                                                        TLibraryText{58958, &mvs_ColorDlgMainPal},
                                                        TLibraryText{58957, &mvs_ColorDlgAddPal},
                                                        TLibraryText{58956, &mvs_ColorDlgTitle},
                                                        TLibraryText{58955, &mvs_ColorDlgRed},
                                                        TLibraryText{58954, &mvs_ColorDlgGreen},
                                                        TLibraryText{58953, &mvs_ColorDlgBlue},
                                                        TLibraryText{58952, &mvs_ColorDlgDecimal},
                                                        TLibraryText{58951, &mvs_ColorDlgHex},
                                                        TLibraryText{58950, &mvs_FrameAdapterError1},
                                                        TLibraryText{58949, &mvs_HintDsgnTitle},
                                                        TLibraryText{58948, &mvs_HintDsgnPreserved},
                                                        TLibraryText{58947, &mvs_HintDsgnStyle},
                                                        TLibraryText{58946, &mvs_HintDsgnBevelWidth},
                                                        TLibraryText{58945, &mvs_Blur},
                                                        TLibraryText{58944, &mvs_HintDsgnArrowLength},
                                                        TLibraryText{58943, &mvs_HintDsgnHorizMargin},
                                                        TLibraryText{58942, &mvs_HintDsgnVertMargin},
                                                        TLibraryText{58941, &mvs_HintDsgnRadius},
                                                        TLibraryText{58940, &mvs_HintDsgnMaxWidth},
                                                        TLibraryText{58939, &mvs_HintDsgnPauseHide},
                                                        TLibraryText{58938, &mvs_Percent},
                                                        TLibraryText{58937, &mvs_HintDsgnOffset},
                                                        TLibraryText{58936, &mvs_HintDsgnTransparency},
                                                        TLibraryText{58935, &mvs_HintDsgnNoPicture},
                                                        TLibraryText{58934, &mvs_Font},
                                                        TLibraryText{58933, &mvs_Texture},
                                                        TLibraryText{58932, &mvs_HintDsgnLoad},
                                                        TLibraryText{58931, &mvs_HintDsgnSave},
                                                        TLibraryText{58930, &mvs_HintDsgnColor},
                                                        TLibraryText{58929, &mvs_HintDsgnBorderTop},
                                                        TLibraryText{58928, &mvs_HintDsgnBorderBottom},
                                                        TLibraryText{58927, &mvs_Shadow},
                                                        TLibraryText{58926, &mvs_Background},
                                                        TLibraryText{58925, &mvs_Gradient},
                                                        TLibraryText{58924, &mvs_PreviewHint},
                                                        TLibraryText{s_Root, &mvs_Root},
                                                        TLibraryText{58911, &mvs_SelectDir},
                                                        TLibraryText{58910, &mvs_Create},
                                                        TLibraryText{s_DirWithSkins, &mvs_DirWithSkins},
                                                        TLibraryText{s_SelectSkinTitle, &mvs_SelectSkinTitle},
                                                        TLibraryText{s_SkinPreview, &mvs_SkinPreview}}};
    return texts;
}

// ConstStartup gives this its marker values: no bitmap, a position of -99, -99 and Ready false.
// ConstShutdown leaves it as it is.
TCacheInfo EmptyCI;
// The 16 serves only until ConstStartup replaces it with the system's own scroll bar measure.
int mvScrollBtnLength = 16;
// The order matters when a bool is used as the index: false gives entry 0 and true gives entry 1.
std::array<std::string, 2> sBoolArray = {"FALSE", "TRUE"};
// Both lists are null until InitShellImageLists has run and again after the last ConstShutdown, so
// users have to test them.
std::unique_ptr<fw::TImageList> LargeShellImages;
std::unique_ptr<fw::TImageList> SmallShellImages;

bool x64woAero = false;

namespace {
// Counts the startups that have not yet been matched by a shutdown. It is a plain int without
// locking, so startup and shutdown should not run on two threads at once.
int g_constStartCount = 0;

// A text of the program's string tables; empty when it is missing.
std::string LoadText(int id) {
    std::vector<char> buffer(4096);
    // LoadStringA returns the number of characters without the closing zero, or 0 when the text is
    // not found. A text of 12 characters gives n = 12 and a string of that length. The buffer
    // leaves room for 4095 characters and the zero, and a longer text is cut there.
    const int n = win::LoadStringA(win::ProgramInstance(), static_cast<win::UINT>(id), buffer.data(),
                                   static_cast<int>(buffer.size()));
    return n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string();
}
}  // namespace

void ConstStartup() {
    // The old count is tested and then raised. The first call sees 0 and goes on, a second sees 1
    // and returns, and after a full shutdown the count is 0 again, so the next call loads
    // everything anew.
    if (g_constStartCount++ != 0) return;
    EmptyCI.Bmp = nullptr;
    EmptyCI.X = -99;
    EmptyCI.Y = -99;
    EmptyCI.FallbackColor = 0;
    EmptyCI.Ready = false;
    // ConstShutdown overwrites both entries, so a later start has to put them back; the initial
    // values above serve only the time before the first start.
    sBoolArray = {"FALSE", "TRUE"};
    mvScrollBtnLength = win::GetSystemMetrics(win::SM_CXHSCROLL);
    // A text missing from the resources becomes empty here instead of keeping an earlier value,
    // and the loop goes on with the rest.
    for (const TLibraryText& t : LibraryTexts()) *t.Text = LoadText(t.Id);
}

void InitShellImageLists(bool, bool) {
    auto make = [](std::unique_ptr<fw::TImageList>& list, win::UINT flags, const char* name) {
        // A list that already exists is kept, so repeated calls are cheap and pointers to the list
        // stay valid. The two lists are checked separately.
        if (list) return;
        win::SHFILEINFO info;
        // With SHGFI_SYSICONINDEX the return value is the handle of the system image list itself.
        // The info record has to be supplied for the call, but nothing is read from it.
        const auto handle =
            reinterpret_cast<win::HIMAGELIST>(win::SHGetFileInfoA("", 0, &info, sizeof info, flags));
        auto created = std::make_unique<fw::TImageList>(nullptr);
        // The images belong to the system. Sharing must be switched on so that destroying this
        // list does not destroy the handle that other parts of the process use too.
        created->SetShareImages(true);
        if (handle) created->SetHandle(handle);
        created->SetName(name);
        // The shared pointer is set only once the new list is complete. If a step before this
        // throws, it stays null and a later call can try again.
        list = std::move(created);
    };
    // The flags decide which system list is returned: the first call asks for icons of the shell's
    // size, the second for small ones.
    make(LargeShellImages, win::SHGFI_SYSICONINDEX | win::SHGFI_SHELLICONSIZE, "sShellLargeImages");
    make(SmallShellImages, win::SHGFI_SYSICONINDEX | win::SHGFI_SMALLICON, "sShellSmallImages");
}

void ConstShutdown() {
    // The first test keeps the count from going below 0 when no startup came before. After two
    // startups, the first shutdown lowers the count from 2 to 1 and returns, and the second
    // reaches 0 and releases everything.
    if (g_constStartCount == 0 || --g_constStartCount != 0) return;
    LargeShellImages.reset();
    SmallShellImages.reset();
    // The strings are emptied but the variables remain, so the addresses in the table are still
    // good for another ConstStartup.
    for (const TLibraryText& t : LibraryTexts()) t.Text->clear();
    sBoolArray = {"", ""};
}

}  // namespace skin
