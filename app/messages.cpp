/*
 * Builds the Russian sentences for the operator about port failures, a lost line, a configuration
 * that was not loaded and unsaved channels on exit. The functions keep no state: they turn a name
 * and, where there is one, an errno value into a single string, which the caller shows or logs.
 * Port texts and file texts each share one helper that spells out the name.
 */
#include "app/messages.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "app/window_logic.h"
#include "platform/sys/serial.h"
#include "platform/sys/ui_texts.h"

namespace app {
namespace {

std::string Reason(int error) {
    return win::texts::ErrorText(error, win::texts::Language::Russian);
}

// «COM1» (/dev/ttyS0), or «/dev/ttyUSB0» alone.
std::string PortAndDevice(const std::string& port) {
    const std::string device = win::CommDevicePath(port);
    std::string text = "«" + port + "»";
    // A name without a device, or one that already is the device path, stands alone, so the same
    // path is not printed twice.
    if (!device.empty() && device != port) text += " (" + device + ")";
    return text;
}

}  // namespace

std::string PortOpenErrorText(const std::string& port, int error) {
    std::string text = kPortOpenError;
    // Tested before the port is named, so no empty quotes appear; `error` plays no part here or
    // for a name without a device.
    if (port.empty()) return text + ": порт не выбран (выберите его в разделе «Система»)";
    text += " " + PortAndDevice(port) + ": ";
    if (win::CommDevicePath(port).empty()) return text + "имя не указывает на устройство";
    text += Reason(error);
    if (error == EACCES || error == EPERM)
        text += " (пользователю нужен доступ к устройству: группа dialout, затем новый вход в систему)";
    return text;
}

std::string PortSetupErrorText(const std::string& port) {
    return std::string(kPortSetupError) + " " + PortAndDevice(port) +
           ": устройство не приняло настройки линии (19200 бод, 8 бит данных, нечётность, 2 стоп-бита)";
}

std::string LineLostText(const std::string& port, int error) {
    return "Порт " + PortAndDevice(port) + " закрыт (" + Reason(error) +
           "). Кнопка порта откроет его снова, когда линия вернётся.";
}

namespace {

std::string AbsoluteName(const std::string& fileName) {
    std::error_code ec;
    // This overload reports failure through `ec` instead of throwing, and the name then stays as
    // given. lexically_normal works on the text alone, so the file need not exist: "/a/./b/../c"
    // becomes "/a/c".
    std::filesystem::path path = std::filesystem::absolute(fileName, ec);
    if (ec) path = fileName;
    return path.lexically_normal().string();
}

}  // namespace

std::string ConfigurationNotLoadedText(const std::string& fileName, int error) {
    std::string text = "Конфигурация не загружена: файл «" + AbsoluteName(fileName) + "» ";
    if (error == ENOENT)
        text += "не найден";
    else  // a device or a pipe is refused without reading it
        text +=
            "не прочитан (" + (error == EINVAL ? std::string("это не обычный файл") : Reason(error)) + ")";
    return text + ". Каналов нет: добавьте их и сохраните командой «Файл» → «Сохранить конфигурацию».";
}

std::string SaveOnExitQuestion(const std::string& fileName) {
    return "Каналы изменены, а файл конфигурации «" + AbsoluteName(fileName) +
           "» их не содержит.\nСохранить конфигурацию перед выходом?\n\n"
           "«Да» — сохранить и выйти, «Нет» — выйти без сохранения, «Отмена» — вернуться к работе.";
}

}  // namespace app
