#include "skin/controls/hover_pictures.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "framework/graphics/graphics.h"
#include "framework/vcl/controls.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"
#include "skin/core/common_data.h"
#include "skin/core/skin_look.h"
#include "skin/graphics/scanline.h"

namespace skin {

namespace {

// The largest control (in pixels) that keeps pictures: two pictures of 128 kB at most.
constexpr long kMostPixels = 32 * 1024;

// The bytes of pixels all pictures hold.
std::atomic<std::size_t> g_keptBytes{0};

// The last serial given to a kept picture (TKept::Serial).
std::atomic<std::uint64_t> g_lastSerial{0};

fw::TWinControl* WindowedHost(const TsCommonData* Data) {
    fw::TControl* host = Data != nullptr ? Data->HostControl : nullptr;
    return host != nullptr && host->Is<fw::TWinControl>() ? static_cast<fw::TWinControl*>(host) : nullptr;
}

TsHoverPictures::TKey KeyOf(TsCommonData* Data, fw::TWinControl* Host, int State) {
    TsHoverPictures::TKey k;
    k.Stamp = win::WindowLookStamp(Host->Handle());
    TsSkinManager* m = Data->GetSkinManager();
    k.Manager = m;
    k.Skin = m != nullptr ? LookOf(m)->SkinVersion() : 0;
    k.Section = Data->SectionIndex;
    k.Width = Host->Width();
    k.Height = Host->Height();
    k.State = State;
    return k;
}

win::HRGN CopyRegion(win::HRGN Region) {
    if (Region == nullptr) return nullptr;
    win::HRGN copy = win::CreateRectRgn(0, 0, 0, 0);
    win::CombineRgn(copy, Region, nullptr, win::RGN_COPY);
    return copy;
}

}  // namespace

// What a hover reads of a picture before its pixels (how it was kept) lies together, ahead of the
// bitmap: a sweep over many controls finds each picture cold. Its key lies in the pictures
// themselves (keys_), read at every hover of the control without the picture.
struct TsHoverPictures::TKept {
    win::HRGN Region = nullptr;
    bool ParentAlone = false;
    bool Shown = false;
    std::uint64_t Serial = ++g_lastSerial;  // no two pictures share one
    std::size_t Bytes = 0;                  // counted in g_keptBytes
    fw::TBitmap Picture;
    ~TKept() {
        if (Region != nullptr) win::DeleteObject(Region);
        g_keptBytes -= Bytes;
    }
};

TsHoverPictures::TsHoverPictures() = default;
TsHoverPictures::~TsHoverPictures() = default;

bool TsHoverPictures::Fits(const fw::TWinControl* Host) {
    if (Host == nullptr || !Host->HandleAllocated()) return false;
    const long w = Host->Width(), h = Host->Height();
    return w > 0 && h > 0 && w * h <= kMostPixels;
}

bool TsHoverPictures::Restore(TsCommonData* Data, win::HRGN* Region, bool* ParentAlone) {
    if (!transition_) {
        Drop();
        return false;
    }
    TKept* kept = kept_[look_].get();
    if (kept == nullptr || !(keys_[look_] == key_)) return false;
    // A picture kept without the window region it was painted with serves only where none is made.
    if (Region != nullptr && kept->Region == nullptr) return false;
    // The picture takes the cache's place whole (its size and format with it).
    if (Data->CacheBitmap == nullptr) Data->CacheBitmap = std::make_unique<fw::TBitmap>();
    Data->CacheReleased = false;
    Data->CacheBitmap->Assign(&kept->Picture);
    if (Region != nullptr) {
        if (*Region != nullptr) win::DeleteObject(*Region);
        *Region = CopyRegion(kept->Region);
    }
    if (ParentAlone != nullptr) *ParentAlone = kept->ParentAlone;
    Data->BackgroundStale = false;
    return true;
}

void TsHoverPictures::Keep(TsCommonData* Data, win::HRGN Region, bool ParentAlone, bool Shown) {
    if (!transition_ || Data->CacheBitmap == nullptr) return;
    // The picture it replaces is of no more use in any case.
    kept_[look_].reset();
    const std::size_t bytes = static_cast<std::size_t>(std::max(0, Data->CacheBitmap->Width())) *
                              static_cast<std::size_t>(std::max(0, Data->CacheBitmap->Height())) * 4;
    if (g_keptBytes.load() + bytes > kKeptPicturesBudget) return;
    auto kept = std::make_unique<TKept>();
    kept->Bytes = bytes;
    g_keptBytes += bytes;
    keys_[look_] = key_;
    kept->Picture.Assign(Data->CacheBitmap.get());
    kept->Region = CopyRegion(Region);
    kept->ParentAlone = ParentAlone;
    kept->Shown = Shown;
    kept_[look_] = std::move(kept);
}

fw::TBitmap* TsHoverPictures::Kept(win::HRGN* Region, bool* ParentAlone) {
    if (!transition_) return nullptr;
    TKept* kept = kept_[look_].get();
    if (kept == nullptr || !(keys_[look_] == key_) || !kept->Shown) return nullptr;
    if (Region != nullptr) *Region = kept->Region;
    if (ParentAlone != nullptr) *ParentAlone = kept->ParentAlone;
    return &kept->Picture;
}

namespace {

// The box around the pixels in which two 32-bit pictures of one size differ (empty when none).
win::RECT Difference(fw::TBitmap* A, fw::TBitmap* B) {
    const int w = A->Width(), h = A->Height();
    const scan::RowsToRead a(A), b(B);
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    win::RECT r{w, h, 0, 0};
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* pa = a.Row(y);
        const std::uint8_t* pb = b.Row(y);
        if (std::memcmp(pa, pb, rowBytes) == 0) continue;
        int first = 0, last = w - 1;
        while (std::memcmp(pa + first * 4, pb + first * 4, 4) == 0) ++first;
        while (std::memcmp(pa + last * 4, pb + last * 4, 4) == 0) --last;
        r.left = std::min(r.left, first);
        r.right = std::max(r.right, last + 1);
        r.top = std::min(r.top, y);
        r.bottom = y + 1;
    }
    return r.right > r.left ? r : win::RECT{};
}

}  // namespace

win::RECT TsHoverPictures::KeptChange(win::HDC DC) {
    const win::RECT whole{0, 0, key_.Width, key_.Height};
    if (!transition_ || DC == nullptr || DC != painting_ || shownLook_ != 1 - look_) return whole;
    TKept* now = kept_[look_].get();
    TKept* before = kept_[1 - look_].get();
    if (now == nullptr || before == nullptr || before->Serial != shownSerial_) return whole;
    // Both as they go on the window, the new one of the control as it is now. The one the window
    // shows has the transition's look stamp, as it had when it went on the window (a picture of
    // another stamp is dropped as the transition starts): nothing reached the window since.
    if (!(keys_[look_] == key_) || keys_[1 - look_].Stamp != key_.Stamp || !now->Shown || !before->Shown)
        return whole;
    if (now->Region != nullptr || before->Region != nullptr) return whole;
    fw::TBitmap* a = &now->Picture;
    fw::TBitmap* b = &before->Picture;
    if (a->Width() != key_.Width || a->Height() != key_.Height || b->Width() != key_.Width ||
        b->Height() != key_.Height || !scan::Is32(a) || !scan::Is32(b))
        return whole;
    const std::array<std::uint64_t, 2> serials{kept_[0]->Serial, kept_[1]->Serial};
    if (changeOf_ != serials) {
        change_ = Difference(a, b);
        changeOf_ = serials;
    }
    return change_;
}

void TsHoverPictures::Painted(win::HDC DC) {
    const TKept* now = transition_ ? kept_[look_].get() : nullptr;
    if (DC != nullptr && DC == painting_ && now != nullptr && keys_[look_] == key_ && now->Shown) {
        shownLook_ = look_;
        shownSerial_ = now->Serial;
    } else {
        shownLook_ = -1;
    }
}

bool TsHoverPictures::HoldsLook() const {
    const TKept* kept = kept_[look_].get();
    return transition_ && kept != nullptr && keys_[look_] == key_;
}

void TsHoverPictures::Drop() {
    for (auto& k : kept_) k.reset();
    shownLook_ = -1;
}

std::size_t TsHoverPictures::KeptBytes() {
    return g_keptBytes;
}

int TsHoverPictures::Count() const {
    int n = 0;
    for (const auto& k : kept_) n += k != nullptr ? 1 : 0;
    return n;
}

// ---- TsHoverTransition -------------------------------------------------------------------------------

TsHoverTransition::TsHoverTransition(TsHoverPictures* Pictures, TsCommonData* Data, int State, int Look) {
    if (Pictures == nullptr || Pictures->transition_) return;
    fw::TWinControl* host = WindowedHost(Data);
    if (!TsHoverPictures::Fits(host)) {
        Pictures->Drop();
        return;
    }
    pictures_ = Pictures;
    host_ = host;
    pictures_->transition_ = true;
    pictures_->look_ = Look >= 0 ? (Look != 0 ? 1 : 0) : (Data->Hovered ? 1 : 0);
    pictures_->key_ = KeyOf(Data, host_, State);
    // A picture made for anything else than what the control is now is of no more use.
    for (std::size_t i = 0; i < pictures_->kept_.size(); ++i) {
        if (pictures_->kept_[i] == nullptr) continue;
        const TsHoverPictures::TKey& a = pictures_->keys_[i];
        const TsHoverPictures::TKey& b = pictures_->key_;
        if (a.Stamp != b.Stamp || a.Skin != b.Skin || a.Manager != b.Manager || a.Section != b.Section ||
            a.Width != b.Width || a.Height != b.Height)
            pictures_->kept_[i].reset();
    }
}

TsHoverTransition::~TsHoverTransition() {
    if (pictures_ == nullptr) return;
    pictures_->transition_ = false;
    pictures_->painting_ = nullptr;
}

bool TsHoverTransition::PaintKept(const std::function<void(win::HDC)>& Paint) {
    if (pictures_ == nullptr || !Paint) return false;
    const TsHoverPictures::TKept* kept = pictures_->kept_[pictures_->look_].get();
    if (kept == nullptr || !(pictures_->keys_[pictures_->look_] == pictures_->key_)) return false;
    const win::HWND h = host_->Handle();
    if (win::GetUpdateRect(h, nullptr, win::FALSE)) return false;
    win::HDC dc = win::GetDC(h);
    if (dc == nullptr) return false;
    pictures_->painting_ = dc;
    Paint(dc);
    pictures_->painting_ = nullptr;
    win::ReleaseDC(h, dc);
    return true;
}

void TsHoverTransition::Repaint() {
    if (pictures_ == nullptr) return;
    const std::uint64_t before = pictures_->key_.Stamp;
    // What the window shows is the loop's paint's from here on.
    pictures_->shownLook_ = -1;
    host_->Invalidate();
    const std::uint64_t own = win::WindowLookStamp(host_->Handle());
    host_->Update();
    if (win::WindowLookStamp(host_->Handle()) != own) return;
    for (std::size_t i = 0; i < pictures_->kept_.size(); ++i)
        if (pictures_->kept_[i] != nullptr && pictures_->keys_[i].Stamp == before)
            pictures_->keys_[i].Stamp = own;
}

}  // namespace skin
