// Finding the mistakes of a skin: where a skin lies (a folder or a packed file) and what is wrong
// in its description, one notice a line in the form "FILE:LINE: section [NAME] key KEY: what".
#pragma once

#include <string>
#include <vector>

namespace skin {
class TsSkinManager;
}

namespace skintool {

// A skin named on the command line.
struct SkinSource {
    std::string Given;  // the argument, without trailing slashes
    std::string Dir;    // the folder that holds the skin (absolute)
    std::string Name;   // the skin's name (folder name, or the packed file's name without ".tsz")
    bool Folder = false;
};

// Resolves a skin argument (a folder or a ".tsz" file; trailing slashes allowed); false with a
// message when there is no such skin.
bool ResolveSkin(const std::string& arg, SkinSource& source, std::string& error);

// Loads the skin into the manager as an application would; false when the library reported an
// error or no skin became active (the library's messages are on the error output).
bool LoadSkin(const SkinSource& source, skin::TsSkinManager& manager);

// The notices on the skin's description; false with a message when it cannot be read at all.
// When a notice tells a mistake that stops the skin from loading, SetLoadFailureTold(true) follows.
bool CheckSkin(const SkinSource& source, std::vector<std::string>& notices, std::string& error);

// The library's errors went to the error output since the flag was last cleared.
void ClearLoadFailed();
bool LoadFailed();
// Set when the notices already told why the skin does not load: the library's own error on the
// same mistake is then not shown again (the load still fails).
void SetLoadFailureTold(bool told);
// Installs the handlers that turn the library's notices and message boxes into lines on the
// error output (an error notice sets the flag above).
void InstallQuietHandlers();

}  // namespace skintool
