/*
 * Loads a skin, shows a sample form under it and saves the form's picture as a PNG. Arguments are
 * parsed into options first. Rendering then loads the skin, builds and shows the form, lets its
 * messages run, forces the active or inactive look and copies the window's pixels out of the
 * presenter. The copy is encoded in memory and written in a single call, so a failure before that
 * point leaves the output path untouched.
 */
#include "tools/skintool/render.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "framework/rtl/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/sys/files.h"
#include "platform/win/presenter.h"
#include "platform/win/winuser.h"
#include "skin/core/skin_loading.h"
#include "skin/core/skin_manager.h"
#include "skin/forms/skin_provider.h"
#include "tools/skintool/check.h"
#include "tools/skintool/sample_form.h"

namespace fs = std::filesystem;

namespace skintool {

namespace {

// Appends the most significant byte first, as PNG requires: 640 (0x00000280) becomes 00 00 02 80.
void PutBE(std::string& s, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The length counts only the data, while the checksum covers the type and the data, so both are
// joined in body before crc32 runs. The type must have at least four characters.
void Chunk(std::string& png, const char* type, const std::string& data) {
    PutBE(png, static_cast<std::uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    png += body;
    PutBE(png, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

// Pixels holds rows top to bottom without padding, at least Width * Height values of the form
// 0xAARRGGBB. An empty string means that compression failed.
std::string EncodePng(const std::vector<std::uint32_t>& Pixels, int Width, int Height) {
    std::string raw;
    raw.reserve(static_cast<std::size_t>(Height) * (static_cast<std::size_t>(Width) * 4 + 1));
    for (int y = 0; y < Height; ++y) {
        // Each row starts with its filter type; 0 means the bytes are stored unfiltered. This is
        // the + 1 in the reserve above.
        raw.push_back(0);
        for (int x = 0; x < Width; ++x) {
            const std::uint32_t p = Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                                           static_cast<std::size_t>(x)];
            // PNG wants red, green, blue, alpha: 0xFF102030 is written as 10 20 30 FF.
            raw.push_back(static_cast<char>(p >> 16));
            raw.push_back(static_cast<char>(p >> 8));
            raw.push_back(static_cast<char>(p));
            raw.push_back(static_cast<char>(p >> 24));
        }
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 6) != Z_OK)
        return {};
    // compress2 has replaced the upper bound in size with the real length; without the cut the
    // chunk would carry trailing zeros.
    packed.resize(size);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    PutBE(ihdr, static_cast<std::uint32_t>(Width));
    PutBE(ihdr, static_cast<std::uint32_t>(Height));
    // Eight bits a channel, colour type 6 (RGB with alpha), then the default compression and
    // filter methods and no interlacing. The explicit length keeps the zero bytes, which would
    // otherwise end the string.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", {});
    return png;
}

// Reading starts at argv[1], with the skin and output before any option. An option not given
// leaves its field as the caller set it, and a repeated one overrides the earlier. On false,
// Options may already be partly changed.
bool ParseRenderArgs(int argc, char** argv, RenderOptions& Options, std::string& Error) {
    if (argc < 3) {
        Error = "render needs a skin and an output file";
        return false;
    }
    Options.Skin = argv[1];
    Options.Out = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        // Reads the argument after the option and steps i past it only on success, so the loop
        // does not take the value for an option.
        auto number = [&](int& v, int low) {
            if (i + 1 >= argc || !fw::TryStrToInt(argv[i + 1], v) || v < low || v > 8192) {
                Error = a + " needs a number from " + std::to_string(low) + " to 8192";
                return false;
            }
            ++i;
            return true;
        };
        if (a == "--width") {
            if (!number(Options.Width, 64)) return false;
        } else if (a == "--height") {
            if (!number(Options.Height, 48)) return false;
        } else if (a == "--caption") {
            if (i + 1 >= argc) {
                Error = "--caption needs a text";
                return false;
            }
            // The next argument is taken whatever it looks like, even when it starts with dashes.
            Options.Caption = argv[++i];
        } else if (a == "--active") {
            Options.Active = true;
        } else if (a == "--inactive") {
            Options.Active = false;
        } else if (a == "--maximized") {
            Options.Maximized = true;
        } else {
            Error = "unknown option " + a;
            return false;
        }
    }
    return true;
}

int Render(const SkinSource& Source, const RenderOptions& Options) {
    skin::TsSkinManager manager(nullptr);
    if (!LoadSkin(Source, manager)) {
        std::cerr << "skintool: " << Options.Skin << ": the skin could not be loaded\n";
        return 1;
    }
    // Every standard control of the sample form is skinned by its window handler.
    RegisterSampleClasses(manager);
    SampleForm sample =
        MakeSampleForm(Options.Width, Options.Height, Options.Caption, 0, SampleContents::EveryFamily);
    fw::TForm* form = sample.Form;
    // A maximized form fills a work area of the size asked for.
    if (Options.Maximized) {
        const win::RECT screen{0, 0, Options.Width, Options.Height};
        // The monitor must be set before the form is maximized, as its work area decides the
        // maximized size.
        win::SetMonitors({win::MonitorDesc{screen, screen}});
        form->SetWindowState(fw::wsMaximized);
    }
    form->Show();
    for (int i = 0; i < 5; ++i) win::loop::PumpPending();
    const win::HWND wnd = form->Handle();
    // Sent after the form is shown and its messages have run, so that activation during showing
    // does not override the requested look. The full redraw below then paints frame and children
    // in that state.
    win::SendMessage(wnd, win::WM_NCACTIVATE, Options.Active ? 1 : 0, 0);
    win::RedrawWindow(
        wnd, nullptr, nullptr,
        win::RDW_FRAME | win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
    for (int i = 0; i < 5; ++i) win::loop::PumpPending();
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    for (const auto& v : win::presenter::VisibleTopLevels()) {
        if (v.hwnd != wnd || v.pixels == nullptr) continue;
        // The picture is the window; a maximized one is seen only where it lies on the screen.
        int x0 = 0, y0 = 0;
        w = v.width;
        h = v.height;
        if (Options.Maximized) {
            win::RECT wr{};
            win::GetWindowRect(wnd, &wr);
            // A maximized window can reach past the screen edges. With wr.left = -4, a window 808
            // wide and a screen of 800, x0 is 4 and w is 804 - 4 = 800.
            x0 = std::clamp(-wr.left, 0, v.width);
            y0 = std::clamp(-wr.top, 0, v.height);
            w = std::clamp(Options.Width - wr.left, x0, v.width) - x0;
            h = std::clamp(Options.Height - wr.top, y0, v.height) - y0;
        }
        pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        win::HRGN rgn = win::CreateRectRgn(0, 0, 0, 0);
        // ERROR means the window has no region, and then its whole rectangle counts as shown.
        const bool region = win::GetWindowRgn(wnd, rgn) != win::ERROR;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Rows are stepped by stride, counted in pixels, which need not equal the visible
                // width. The offsets x0 and y0 lead from the picture back to window coordinates,
                // which the region test uses too.
                const std::uint32_t p =
                    v.pixels[static_cast<std::size_t>(y + y0) * static_cast<std::size_t>(v.stride) +
                             static_cast<std::size_t>(x + x0)];
                const bool shown = !region || win::PtInRegion(rgn, x + x0, y + y0);
                // Alpha from the window is discarded: pixels inside the shape become opaque, those
                // outside fully transparent, so shaped corners stay clear in the PNG.
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                       static_cast<std::size_t>(x)] = shown ? (p & 0x00FFFFFFu) | 0xFF000000u : 0u;
            }
        win::DeleteObject(rgn);
    }
    // The form goes while the manager that skins it still exists; the pixels are already copied.
    delete form;
    // Empty when no visible window matched the form or the visible part had no area.
    if (pixels.empty()) {
        std::cerr << "skintool: the form was not painted\n";
        return 1;
    }
    const std::string png = EncodePng(pixels, w, h);
    if (png.empty() || win::files::WriteAtomic(Options.Out, png) != 0) {
        std::cerr << "skintool: " << Options.Out << ": cannot write the picture\n";
        return 1;
    }
    return 0;
}

}  // namespace skintool
