/// @file
/// The clipboard object: text in and out of the system clipboard, with Open/Close nesting so
/// several changes are made as one.
#pragma once

#include <string>

#include "framework/rtl/classes.h"
#include "platform/win/winuser.h"

namespace fw {

/// The system clipboard as text: read it, replace it, and group changes between Open and Close.
class TClipboard : public TPersistent {
    FW_CLASS(TClipboard, TPersistent)
public:
    TClipboard() = default;
    ~TClipboard() override;
    /// Opens the clipboard (nested calls count); EClipboardException "Cannot open clipboard" when
    /// another window holds it.
    void Open();
    /// Closes one Open; the last one releases the clipboard.
    void Close();
    /// Empties the clipboard.
    void Clear();
    /// True when the clipboard holds data of a format (CF_TEXT, ...).
    bool HasFormat(win::UINT format) const;
    /// The clipboard's text ("" when none).
    std::string AsText() const;
    /// Replaces the clipboard's content with a text.
    void SetAsText(const std::string& value);
    /// Text into a buffer of `size` bytes (cut at a character); returns the bytes written.
    int GetTextBuf(char* buffer, int size) const;
    /// Replaces the clipboard's content with a NUL-terminated text.
    void SetTextBuf(const char* buffer);
    /// Copies a control's or string list's text (TStrings) to the clipboard.
    void Assign(TPersistent* source) override;

private:
    int openCount_ = 0;
    bool emptied_ = false;
};

/// Raised when the clipboard cannot be opened.
class EClipboardException : public Exception {
public:
    using Exception::Exception;
};

/// The program's clipboard object (made on first use).
TClipboard* Clipboard();
/// Replaces the program's clipboard object; returns the old one (the caller frees it).
TClipboard* SetClipboard(TClipboard* value);

}  // namespace fw
