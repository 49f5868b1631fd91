/*
 * Gives the program one shared clipboard object, made on demand. Text access and Clear bracket
 * themselves with Open and Close, which count nesting, so an outer Open holds the system clipboard
 * across several calls. emptied_ records whether that session has already discarded the old
 * content.
 */
#include "framework/vcl/clipbrd.h"

#include <cstring>
#include <memory>

#include "platform/sys/utf8.h"

namespace fw {

using namespace win;

namespace {
std::unique_ptr<TClipboard>& Instance() {
    static std::unique_ptr<TClipboard> c;
    return c;
}
}  // namespace

TClipboard* Clipboard() {
    if (!Instance()) Instance() = std::make_unique<TClipboard>();
    return Instance().get();
}

TClipboard* SetClipboard(TClipboard* value) {
    // Released rather than reset, so the old object survives for the caller. After a null value,
    // the next Clipboard() call makes a new one.
    TClipboard* old = Instance().release();
    Instance().reset(value);
    return old;
}

TClipboard::~TClipboard() {
    while (openCount_ > 0) Close();
}

void TClipboard::Open() {
    if (openCount_ == 0) {
        // Throws before the count is raised, so a failed Open needs no Close.
        if (!OpenClipboard(nullptr)) throw EClipboardException("Cannot open clipboard");
        emptied_ = false;
    }
    ++openCount_;
}

void TClipboard::Close() {
    if (openCount_ == 0) return;
    if (--openCount_ == 0) CloseClipboard();
}

void TClipboard::Clear() {
    Open();
    EmptyClipboard();
    emptied_ = true;
    Close();
}

bool TClipboard::HasFormat(UINT format) const {
    return IsClipboardFormatAvailable(format) != 0;
}

std::string TClipboard::AsText() const {
    auto* self = const_cast<TClipboard*>(this);
    self->Open();
    HANDLE h = GetClipboardData(CF_TEXT);
    const char* text = h ? ClipboardTextOf(h) : nullptr;
    // Copied before Close, because the data belongs to the clipboard and may vanish once it is
    // released.
    std::string r = text ? text : "";
    self->Close();
    return r;
}

void TClipboard::SetAsText(const std::string& value) {
    Open();
    // Inside an Open/Close pair, the first change empties the clipboard, later ones add to it.
    if (!emptied_) {
        EmptyClipboard();
        emptied_ = true;
    }
    SetClipboardData(CF_TEXT, MakeClipboardText(value));
    Close();
}

int TClipboard::GetTextBuf(char* buffer, int size) const {
    if (!buffer || size <= 0) return 0;
    std::string t = AsText();
    // One byte is kept for the terminator: size 10 leaves at most 9 bytes of text.
    const std::size_t n = win::utf8::FitBytes(t, static_cast<std::size_t>(size - 1));  // whole characters
    std::memcpy(buffer, t.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

void TClipboard::SetTextBuf(const char* buffer) {
    SetAsText(buffer ? buffer : "");
}

void TClipboard::Assign(TPersistent* source) {
    if (auto* strings = dynamic_cast<TStrings*>(source)) {
        SetAsText(strings->Text());
        return;
    }
    TPersistent::Assign(source);
}

}  // namespace fw
