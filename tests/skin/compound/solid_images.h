// An image list of one image filled with a single colour, for tests that find images by their pixels.
#pragma once

#include "framework/vcl/imglist.h"

namespace qorvel::test {

inline fw::TImageList* SolidImageList(fw::TComponent* owner, int width, int height, fw::TColor color) {
    auto* images = new fw::TImageList(owner, width, height);
    fw::TBitmap picture;
    picture.SetPixelFormat(fw::pf24bit);
    picture.SetSize(width, height);
    picture.Canvas()->Brush()->SetColor(color);
    picture.Canvas()->FillRect(win::RECT{0, 0, width, height});
    images->Add(&picture, nullptr);
    return images;
}

}  // namespace qorvel::test
