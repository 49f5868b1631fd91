// A small 32-bit bitmap selected into a memory DC, for the drawing-layer fuzz targets to draw into.
#pragma once

#include "platform/gdi/gdi.h"

struct FuzzCanvas {
    win::HBITMAP bmp = nullptr;
    win::HDC dc = nullptr;
    win::HGDIOBJ old = nullptr;

    explicit FuzzCanvas(int size) {
        win::BITMAPINFO bi{};
        bi.bmiHeader.biWidth = size;
        bi.bmiHeader.biHeight = -size;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bmp = win::CreateDIBSection(nullptr, &bi, win::DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = win::CreateCompatibleDC(nullptr);
        old = win::SelectObject(dc, bmp);
    }
    ~FuzzCanvas() {
        win::SelectObject(dc, old);
        win::DeleteDC(dc);
        win::DeleteObject(bmp);
    }
    FuzzCanvas(const FuzzCanvas&) = delete;
    FuzzCanvas& operator=(const FuzzCanvas&) = delete;
};
