/*
 * Looks up fixed texts and error reasons in two constant tables that hold English and Russian side
 * by side. The one piece of changing state is the cached language, an atomic that starts from the
 * environment at its first use. The overloads without a language read that cache and pass the
 * value on to the ones that take it. The returned const char* texts are string literals, so
 * callers neither free them nor lose them when the language changes.
 */
#include "platform/sys/ui_texts.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace win::texts {
namespace {

struct Row {
    Text text;
    const char* english;
    const char* russian;
};

// One table for both languages, in the order of Text.
constexpr Row kTable[] = {
    {Text::Ok, "OK", "ОК"},
    {Text::Cancel, "Cancel", "Отмена"},
    {Text::Yes, "&Yes", "&Да"},
    {Text::No, "&No", "&Нет"},
    {Text::Abort, "&Abort", "&Прервать"},
    {Text::Retry, "&Retry", "&Повторить"},
    {Text::Ignore, "&Ignore", "&Пропустить"},
    {Text::Open, "Open", "Открыть"},
    {Text::Save, "Save", "Сохранить"},
    {Text::SaveAs, "Save As", "Сохранить как"},
    {Text::FileName, "File name:", "Имя файла:"},
    {Text::FilesOfType, "Files of type:", "Тип файлов:"},
    {Text::AllFiles, "All files (*.*)", "Все файлы (*.*)"},
    {Text::PathMissing, "\nPath does not exist.\nCheck the path and try again.",
     "\nПуть не существует.\nПроверьте путь и повторите попытку."},
    {Text::FileMissing, "\nFile not found.\nCheck the file name and try again.",
     "\nФайл не найден.\nПроверьте имя файла и повторите попытку."},
    {Text::ReplaceFile, " already exists.\nDo you want to replace it?", " уже существует.\nЗаменить его?"},
    {Text::NotAnInteger, "'%s' is not a valid integer value", "'%s' не является целым числом"},
    {Text::NotAFloat, "'%s' is not a valid floating point value", "'%s' не является числом"},
    {Text::NotABoolean, "'%s' is not a valid boolean value", "'%s' не является логическим значением"},
    {Text::Help, "Help", "Справка"},
    {Text::Today, "Today:", "Сегодня:"},
};

struct ErrorRow {
    int error;
    const char* english;
    const char* russian;
};

// The reasons a person meets when a file or a device does not open or goes away.
constexpr ErrorRow kErrors[] = {
    {ENOENT, "no such file or device", "нет такого файла или устройства"},
    {ENOTDIR, "a part of the path is not a folder", "часть пути не является папкой"},
    {EACCES, "permission denied", "нет прав доступа"},
    {EPERM, "operation not permitted", "операция не разрешена"},
    {EBUSY, "in use by another program", "занято другой программой"},
    {EWOULDBLOCK, "in use by another program", "занято другой программой"},
    {ENOTTY, "not a serial port (not a terminal device)", "не является последовательным портом"},
    {ENXIO, "the device is not present", "устройство отсутствует"},
    {ENODEV, "the device is not present", "устройство отсутствует"},
    {EIO, "input/output error", "ошибка ввода-вывода"},
    {EPIPE, "the line broke: the device was unplugged or the other end closed",
     "линия разорвана: устройство отключено или другой конец закрыт"},
    {EISDIR, "is a folder", "это папка"},
    {ENAMETOOLONG, "the name is too long", "слишком длинное имя"},
    {ELOOP, "too many symbolic links", "слишком много символических ссылок"},
    {ENOSPC, "no space left on the device", "на устройстве нет места"},
    {EROFS, "read-only file system", "файловая система только для чтения"},
    {EMFILE, "too many open files", "слишком много открытых файлов"},
    {ENFILE, "too many open files", "слишком много открытых файлов"},
    {EINVAL, "invalid argument", "недопустимый аргумент"},
};

// Get uses the value of Text as the row index, so a new enumerator needs its row at the same
// position. With the first two rows swapped, index 0 would hold Cancel (1), this would return
// false and the build would stop at the static_assert.
constexpr bool InOrder() {
    for (int i = 0; i < static_cast<int>(sizeof kTable / sizeof kTable[0]); ++i)
        if (static_cast<int>(kTable[i].text) != i) return false;
    return true;
}
static_assert(InOrder(), "the rows follow the order of Text");

Language FromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first variable that is not empty decides, whatever it names: LC_ALL=C with
        // LANG=ru_RU.UTF-8 gives English. An empty variable counts as unset and the search goes
        // on.
        if (value != nullptr && *value != '\0') return FromLocaleName(value);
    }
    return Language::English;
}

std::atomic<int>& Cached() {
    // The initialiser runs once, at the first call, even when threads race for it. If that call
    // comes from SetLanguage, the environment is read first and then overwritten by the store.
    static std::atomic<int> cached{static_cast<int>(FromEnvironment())};
    return cached;
}

}  // namespace

Language FromLocaleName(const std::string& name) {
    // The third character must end the language part, so that "rus" does not pass for "ru". The
    // comparison is case-sensitive: "RU" gives English.
    return name.size() >= 2 && name[0] == 'r' && name[1] == 'u' &&
                   (name.size() == 2 || name[2] == '_' || name[2] == '.')
               ? Language::Russian
               : Language::English;
}

Language Current() {
    return static_cast<Language>(Cached().load());
}

void ReadEnvironment() {
    Cached().store(static_cast<int>(FromEnvironment()));
}

void SetLanguage(Language language) {
    Cached().store(static_cast<int>(language));
}

const char* Get(Text text, Language language) {
    // No range check is made: the value must be one of the enumerators.
    const Row& row = kTable[static_cast<int>(text)];
    return language == Language::Russian ? row.russian : row.english;
}

const char* Get(Text text) {
    return Get(text, Current());
}

std::string ErrorText(int error, Language language) {
    // The first row with the number wins, so where a platform gives two of these names the same
    // value, the later row is not reached.
    for (const ErrorRow& row : kErrors)
        if (row.error == error) return language == Language::Russian ? row.russian : row.english;
    // The parentheses matter: + binds tighter than ?:, and without them the number would be joined
    // to the English text alone. An unlisted 9999 gives "system error 9999".
    return (language == Language::Russian ? "системная ошибка " : "system error ") + std::to_string(error);
}

std::string ErrorText(int error) {
    return ErrorText(error, Current());
}

}  // namespace win::texts
