// Test fixture: a 32-bit top-down DIB section selected into a memory DC, with raw pixel access.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"

namespace gditest {

class Canvas {
public:
    Canvas(int w, int h, std::uint32_t fill = 0) : w_(w), h_(h) {
        win::BITMAPINFO bi{};
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bmp_ = win::CreateDIBSection(nullptr, &bi, win::DIB_RGB_COLORS, &bits, nullptr, 0);
        px_ = static_cast<std::uint32_t*>(bits);
        dc_ = win::CreateCompatibleDC(nullptr);
        old_ = win::SelectObject(dc_, bmp_);
        Fill(fill);
    }
    ~Canvas() {
        win::SelectObject(dc_, old_);
        win::DeleteDC(dc_);
        win::DeleteObject(bmp_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    win::HDC dc() const { return dc_; }
    win::HBITMAP bitmap() const { return bmp_; }
    int width() const { return w_; }
    int height() const { return h_; }
    std::uint32_t& at(int x, int y) { return px_[y * w_ + x]; }
    std::uint32_t at(int x, int y) const { return px_[y * w_ + x]; }
    std::uint32_t* data() { return px_; }
    void Fill(std::uint32_t v) {
        for (int i = 0; i < w_ * h_; ++i) px_[i] = v;
    }
    // Number of pixels different from v.
    int CountNot(std::uint32_t v) const {
        int n = 0;
        for (int i = 0; i < w_ * h_; ++i) n += px_[i] != v;
        return n;
    }
    // Bounding box of pixels different from v (empty rect if none).
    win::RECT InkBox(std::uint32_t v) const {
        win::RECT r{w_, h_, 0, 0};
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                if (px_[y * w_ + x] != v) {
                    r.left = std::min<int>(r.left, x);
                    r.top = std::min<int>(r.top, y);
                    r.right = std::max<int>(r.right, x + 1);
                    r.bottom = std::max<int>(r.bottom, y + 1);
                }
        if (r.left >= r.right) return {};
        return r;
    }

private:
    int w_, h_;
    win::HBITMAP bmp_ = nullptr;
    win::HDC dc_ = nullptr;
    win::HGDIOBJ old_ = nullptr;
    std::uint32_t* px_ = nullptr;
};

// A top-down DIB section of `bitCount` bits a pixel; `bits` receives its pixels.
inline win::HBITMAP DibSection(int width, int height, int bitCount, void** bits) {
    win::BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(win::BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = static_cast<win::WORD>(bitCount);
    return win::CreateDIBSection(nullptr, &bi, win::DIB_RGB_COLORS, bits, nullptr, 0);
}

// Pixel value (0xAARRGGBB) of a colour with alpha 0.
constexpr std::uint32_t Px(win::COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

}  // namespace gditest
