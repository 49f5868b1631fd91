// What the emulator tells its operator when something does not work: which port or file, and
// why, in the operator's language.
#pragma once

#include <string>

namespace app {

// "Ошибка открытия порта «port»" with the device the name stands for (when it differs) and the
// system's reason for `error` (an errno value, as the serial functions report it).
std::string PortOpenErrorText(const std::string& port, int error);
// "Ошибка инициализации порта «port»": the device refused the line settings.
std::string PortSetupErrorText(const std::string& port);
// The log line of a port that closed because its line went away, with the reason.
std::string LineLostText(const std::string& port, int error);
// The log line of a configuration file that could not be loaded at start (`error`: an errno
// value); the name is shown as the absolute path it was looked for under.
std::string ConfigurationNotLoadedText(const std::string& fileName, int error);

// The question on leaving with channels that the configuration file does not hold yet; the
// buttons are Yes (save), No (leave without saving) and Cancel (stay).
inline constexpr const char* kSaveOnExitCaption = "Выход из программы";
std::string SaveOnExitQuestion(const std::string& fileName);

}  // namespace app
