// The platform's own texts (message-box buttons, file dialogs, the runtime library's conversion
// errors, the reasons of system errors) in the user's language, as a desktop's own dialogs show
// them: Russian when the language setting names Russian, English otherwise. The setting is the
// first one given of LC_ALL, LC_MESSAGES and LANG; a program written in one language may set it.
#pragma once

#include <string>

namespace win::texts {

enum class Text {
    Ok,
    Cancel,
    Yes,  // with its accelerator: "&Yes"
    No,
    Abort,
    Retry,
    Ignore,
    Open,         // the open button and the open dialog's default title
    Save,         // the save button
    SaveAs,       // the save dialog's default title
    FileName,     // "File name:"
    FilesOfType,  // "Files of type:"
    AllFiles,     // "All files (*.*)"
    PathMissing,  // "\nPath does not exist.\nCheck the path and try again."
    FileMissing,  // "\nFile not found.\nCheck the file name and try again."
    ReplaceFile,  // " already exists.\nDo you want to replace it?"
    // Conversion errors, formats with one "%s" for the text that did not convert.
    NotAnInteger,  // "'%s' is not a valid integer value"
    NotAFloat,     // "'%s' is not a valid floating point value"
    NotABoolean,   // "'%s' is not a valid boolean value"
    Help,          // the help button of a message box: "Help"
    // The common controls' caption of today's date in calendars.
    Today,  // "Today:"
};

enum class Language { English, Russian };

// The language of the environment (read once; ReadEnvironment reads it again), or the one a
// program set.
Language Current();
void ReadEnvironment();
void SetLanguage(Language language);
// The language a locale name stands for ("ru_RU.UTF-8" and "ru" are Russian).
Language FromLocaleName(const std::string& name);

// The text in the current language (UTF-8).
const char* Get(Text text);
const char* Get(Text text, Language language);

// Why a system call failed, for a person: the reason an errno value stands for, in lower case and
// without a full stop ("no such file or device"); numbers without a text of their own give
// "system error N".
std::string ErrorText(int error);
std::string ErrorText(int error, Language language);

}  // namespace win::texts
