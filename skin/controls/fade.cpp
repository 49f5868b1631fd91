/*
 * Fades a skinned control from its old picture to its new one. DoChangePaint chooses between a
 * fade and an immediate repaint; for a fade, AnimChange takes or makes a timer, which copies the
 * old cache before the host rebuilds it. Change then mixes the two pictures and draws the frame on
 * the host's window until the level passes Iterations and the host is told to stop. TsAnimTimer
 * mixes in the same way but has the host repaint itself. The shared mvAnimCount counts the timers
 * in use, so parked ones are taken off it.
 */
#include "skin/controls/fade.h"

#include <cstring>
#include <memory>
#include <utility>

#include "framework/graphics/graphics.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/forms.h"
#include "platform/gdi/gdi.h"
#include "skin/controls/hover_pictures.h"
#include "skin/core/common_data.h"
#include "skin/core/core_state.h"
#include "skin/core/fast32.h"
#include "skin/core/skin_options.h"
#include "skin/core/skinned_forms.h"
#include "skin/core/utils.h"
#include "skin/core/vcl_utils.h"
#include "skin/graphics/blending.h"

namespace skin {

namespace {

// Null when there is no data, no manager or no valid section; FadingEnabled then answers false and
// FadingIterations 0, so no fade starts.
const TsGeneralData* FadeSectionOf(const TsCommonData* data) {
    if (data == nullptr) return nullptr;
    TsSkinArrays* manager = SkinOf(data->GetSkinManager());
    if (manager == nullptr || !manager->IsValidSkinIndex(data->SectionIndex)) return nullptr;
    return manager->SectionAt(data->SectionIndex);
}

bool HostGone(const fw::TControl* host) {
    return host == nullptr || host->HasState(fw::csDestroying);
}

bool Terminating() {
    return fw::Application != nullptr && fw::Application->Terminated();
}

// The stopped fade timer a control keeps for its next fade (among the components it owns), or null:
// a hover starts a fade, and making a timer with its framework timer each time costs more than the
// rest of the start.
TsFadeTimer* IdleTimerOf(const fw::TComponent* owner) {
    for (int i = owner->ComponentCount() - 1; i >= 0; --i)
        if (auto* t = dynamic_cast<TsFadeTimer*>(owner->Components(i)); t != nullptr && t->Idle()) return t;
    return nullptr;
}

void RefreshMagnifier() {
    if (CoreState().mvMagnForm != nullptr)
        CoreState().mvMagnForm->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_REFRESH), 0);
}

}  // namespace

bool FadingEnabled(const TsCommonData* data) {
    const TsGeneralData* s = FadeSectionOf(data);
    return s != nullptr && s->FadingEnabled;
}

int FadingIterations(const TsCommonData* data) {
    const TsGeneralData* s = FadeSectionOf(data);
    return s != nullptr ? s->FadingIterations : 0;
}

// The weight falls as the level rises. With 4 iterations, levels 1, 2 and 3 give 191, 127 and 63,
// and level 4 comes to -1 before IntToByte. The zero test also guards the division.
int FadeWeight(int Level, int Iterations) {
    if (Iterations == 0) return 0;
    return IntToByte(255 - Level * 256 / Iterations);
}

// ---- TsFadeTimer -------------------------------------------------------------------------------------

TsFadeTimer::TsFadeTimer(fw::TComponent* AOwner)
    : fw::TTimer(AOwner), BmpFrom(std::make_unique<fw::TBitmap>()) {
    ++CoreState().mvAnimCount;
    SetEnabled(false);
    OnTimer = fw::TNotifyEvent(this, &TsFadeTimer::TimerAction);
}

TsFadeTimer::~TsFadeTimer() {
    Destroying();
    // A parked timer was already taken off the count by StopFading; taking it off again would
    // leave the count too low.
    if (!idle_) --CoreState().mvAnimCount;
}

void TsFadeTimer::SetDirection(TFadeDirection Value) {
    Direction = Value;
    // ToEnd treats a negative level as the end of the fade, so it is raised to the first step
    // before the timer runs.
    if (FadeLevel < 0) FadeLevel = 1;
    SetEnabled(Value != fdNone);
}

void TsFadeTimer::SetOwnerData(TsCommonData* Data) {
    OwnerData = Data;
    // A stale and empty cache holds no picture to fade from, so the host is asked to build one
    // before it is copied.
    if (Data->BackgroundStale && (Data->CacheBitmap == nullptr || Data->CacheBitmap->Empty()) &&
        Data->HostControl != nullptr)
        SendAMessage(Data->HostControl, SKC_PREPARECACHE);
    if (Data->CacheBitmap != nullptr) BmpFrom->Assign(Data->CacheBitmap.get());
    SetInterval(10);
    Iterations = FadingIterations(Data);
    // Direction still belongs to the run being replaced, since AnimChange sets the new one last. A
    // stopped timer has fdNone and keeps the full count; one running upwards takes FadeLevel,
    // which AnimChange has just set to the full count.
    if (Direction == fdUp)
        Iterations = FadeLevel;
    else if (Direction == fdDown)
        Iterations = Iterations - FadeLevel;
}

void TsFadeTimer::Timer() {
    if (OwnerData == nullptr || HasState(fw::csDestroying)) return;
    // ToEnd is asked first: when it returns true, the host may already have freed or parked this
    // timer, so nothing of it may be touched afterwards.
    if (ToEnd() || CoreState().FadingForbidden || Direction == fdNone) return;
    Change();
}

bool TsFadeTimer::ToEnd() {
    fw::TControl* host = OwnerData != nullptr ? OwnerData->HostControl : nullptr;
    if (HostGone(host) || Terminating()) {
        // False does not mean that the fade goes on here: fdNone makes Timer return right after.
        Direction = fdNone;
        return false;
    }
    // Level Iterations is still drawn: with 4 iterations the frames are levels 1 to 4, and level 5
    // ends the fade.
    if (FadeLevel > Iterations || FadeLevel < 0) {
        // The host answers by freeing this timer (StopFading).
        host->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_STOPFADING), 0);
        return true;
    }
    return false;
}

fw::TBitmap* TsFadeTimer::FrameFromImage() {
    if (work_ == nullptr) work_ = std::make_unique<fw::TBitmap>();
    fw::TBitmap* work = work_.get();
    const int w = BmpFrom->Width(), h = BmpFrom->Height();
    // The rows copied into the frame of the last change when it has the image's size and format:
    // a fresh copy of the image would be copied once more at its first write, handle and all.
    if (w > 0 && h > 0 && BmpFrom->PixelFormat() == fw::pf32bit && work->Width() == w &&
        work->Height() == h && work->PixelFormat() == fw::pf32bit && work->HandleType() == fw::bmDIB) {
        const std::size_t bytes = static_cast<std::size_t>(w) * 4;
        for (int y = 0; y < h; ++y) std::memcpy(work->ScanLine(y), BmpFrom->ScanLineToRead(y), bytes);
        return work;
    }
    // Format and handle type are set after Assign, which brings those of the image with it.
    work->Assign(BmpFrom.get());
    work->SetPixelFormat(fw::pf32bit);
    work->SetHandleType(fw::bmDIB);
    return work;
}

void TsFadeTimer::Change() {
    fw::TControl* host = OwnerData != nullptr ? OwnerData->HostControl : nullptr;
    if (HostGone(host) || Iterations == 0 || CoreState().FadingForbidden) return;
    // A host disabled in the middle of a fade gets no more frames: the timer stops, and zero
    // Iterations makes a later Change return at once.
    if (!host->Enabled()) {
        SetEnabled(false);
        Iterations = 0;
        OwnerData->Invalidate();
        return;
    }
    const int weight = FadeWeight(FadeLevel, Iterations);
    // The frame mixed straight from the image and the cache into a frame bitmap of their size (the
    // last change's, or one made to that size: a copy of the image would be copied once more at
    // the first write); otherwise a copy of the image with the cache mixed in.
    fw::TBitmap* from = BmpFrom.get();
    fw::TBitmap* cache = OwnerData->CacheBitmap.get();
    const int fromW = from->Width(), fromH = from->Height();
    bool mixed = false;
    if (cache != nullptr && fromW >= 2 && fromH >= 2 && cache->Width() == fromW && cache->Height() == fromH &&
        from->PixelFormat() == fw::pf32bit && cache->PixelFormat() == fw::pf32bit) {
        if (work_ == nullptr) work_ = std::make_unique<fw::TBitmap>();
        fw::TBitmap* frame = work_.get();
        if (frame->Width() != fromW || frame->Height() != fromH || frame->PixelFormat() != fw::pf32bit ||
            frame->HandleType() != fw::bmDIB) {
            frame->SetPixelFormat(fw::pf32bit);
            frame->SetHandleType(fw::bmDIB);
            frame->SetSize(fromW, fromH);
        }
        mixed = SumBitmapsInto(frame, from, cache, static_cast<std::uint8_t>(weight));
    }
    // Still null if no frame has ever been made; mixed is false then, and FrameFromImage supplies
    // one.
    fw::TBitmap* work = work_.get();
    if (!mixed) {
        work = FrameFromImage();
        if (OwnerData->CacheBitmap != nullptr)
            SumBitmaps(work, OwnerData->CacheBitmap.get(), TsColor{static_cast<std::uint8_t>(weight)});
    }
    // Only a host with a window is drawn on directly. For others the level still rises, so that
    // the fade comes to its end.
    if (auto* win = dynamic_cast<fw::TWinControl*>(host); win != nullptr && win->HandleAllocated()) {
        win::HWND h = win->Handle();
        win::HDC dc = win::GetDC(h);
        // The host may change the DC while it handles the message below; RestoreDC undoes that
        // before the release.
        const int saved = win::SaveDC(dc);
        bool drawnByHost = false;
        // The host gets the finished frame in lParam. A nonzero answer means that it has dealt
        // with the frame itself, and the plain copy is skipped.
        if (!HostGone(host) && Iterations != 0)
            drawnByHost = host->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_RESETREGION),
                                        reinterpret_cast<win::LPARAM>(work)) != 0;
        if (!drawnByHost)
            win::BitBlt(dc, 0, 0, work->Width(), work->Height(), work->Canvas()->Handle(), 0, 0,
                        win::SRCCOPY);
        win::RestoreDC(dc, saved);
        win::ReleaseDC(h, dc);
    }
    RefreshMagnifier();
    ++FadeLevel;
}

// ---- TsAnimTimer -------------------------------------------------------------------------------------

TsAnimTimer::TsAnimTimer(fw::TComponent* AOwner)
    : fw::TTimer(AOwner), BmpFrom(std::make_unique<fw::TBitmap>()), BmpWork(std::make_unique<fw::TBitmap>()) {
    ++CoreState().mvAnimCount;
    SetEnabled(false);
    OnTimer = fw::TNotifyEvent(this, &TsAnimTimer::TimerAction);
}

TsAnimTimer::~TsAnimTimer() {
    Destroying();
    // Unlike a fade timer, this one is never parked, so it counts from construction to
    // destruction.
    --CoreState().mvAnimCount;
}

void TsAnimTimer::SetOwnerData(TsCommonData* Data) {
    OwnerData = Data;
    SetInterval(10);
    Iterations = FadingIterations(Data);
}

void TsAnimTimer::Timer() {
    // As in TsFadeTimer, no member may be used once ToEnd has told the host to stop, because the
    // host may free the timer.
    if (HasState(fw::csDestroying) || ToEnd()) return;
    DoFade();
}

bool TsAnimTimer::ToEnd() {
    fw::TControl* host = OwnerData != nullptr ? OwnerData->HostControl : nullptr;
    // Here a vanished host gives true, so Timer returns without needing a direction to test.
    if (HasState(fw::csDestroying) || HostGone(host) || Terminating()) return true;
    if (FadeLevel >= 0 && FadeLevel <= Iterations) return false;
    host->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_STOPFADING), 0);
    return true;
}

void TsAnimTimer::DoFade() {
    fw::TControl* host = OwnerData != nullptr ? OwnerData->HostControl : nullptr;
    // Repaint sends messages to the host, which could lead back here; InProgress keeps a nested
    // call from reworking BmpWork while it is in use. The scope guard clears it even after an
    // exception.
    if (!InProgress && !HostGone(host) && Iterations != 0 && FadeLevel >= 0) {
        InProgress = true;
        const auto done = fw::OnScopeExit([this] { InProgress = false; });
        // Each frame starts from the untouched first image; mixing into the previous frame would
        // add up the weights.
        BmpWork->Assign(BmpFrom.get());
        BmpWork->SetPixelFormat(fw::pf32bit);
        if (OwnerData->CacheBitmap != nullptr)
            SumBitmaps(BmpWork.get(), OwnerData->CacheBitmap.get(),
                       TsColor{static_cast<std::uint8_t>(FadeWeight(FadeLevel, Iterations))});
        Repaint();
        RefreshMagnifier();
    }
    // Raised even when no frame was drawn, so that with zero Iterations the level still passes the
    // end and the host is told to stop.
    ++FadeLevel;
}

void TsAnimTimer::Repaint() {
    fw::TControl* host = OwnerData != nullptr ? OwnerData->HostControl : nullptr;
    if (HostGone(host)) return;
    host->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_SETUPDATING, 0), 0);
    host->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_REPAINTNOW), 0);
}

// ---- Entry points ------------------------------------------------------------------------------------

bool EventEnabled(TmvAnimatEvent Event, TmvAnimatEvents Events, TsSkinManager* Manager) {
    // The control's own bit decides first; the manager's setting is asked only without it and with
    // aeGlobalDef set.
    if (Events & AnimatEventBit(Event)) return true;
    if (!(Events & AnimatEventBit(aeGlobalDef))) return false;
    TsSkinOptions* manager = OptionsOf(ManagerOrDefault(Manager));
    if (manager == nullptr) return false;
    const TmvBtnEvents managerEvents = manager->AnimEffects()->Buttons->Events;
    // The table translates the event into the manager's own bit number, so it needs an entry for
    // every event passed in.
    return (managerEvents & (1u << mvBtnEvents[static_cast<std::size_t>(Event)])) != 0;
}

void DoChangePaint(TsFadeTimer*& Timer, TsCommonData* Data, bool Half, bool Animate, TFadeDirection Direction,
                   TsHoverPictures* Pictures, int State, const std::function<void(win::HDC)>& PaintOnDC) {
    if (Data == nullptr || !Data->Skinned()) return;
    // A fade without frames (FADINGITERATIONS 0, or 1 halved) would end without ever showing the
    // new image: the change is shown at once instead.
    const int frames = Half ? FadingIterations(Data) / 2 : FadingIterations(Data);
    const bool fade = Animate && !CoreState().aSkinChanging && FadingEnabled(Data) &&
                      !CoreState().FadingForbidden && Data->CacheBitmap != nullptr &&
                      !Data->BackgroundStale && frames > 0;
    {
        // Made before the cache is marked stale, and ended by the closing brace ahead of the glow.
        TsHoverTransition transition(Pictures, Data, State);
        if (fade) {
            // Marked only now, because the fade test above needs a cache that is still current as
            // its starting picture.
            Data->BackgroundStale = true;
            AnimChange(Timer, Data, Half, Direction);
        } else {
            Data->BackgroundStale = true;
            // Stopped before the repaint, so that a running fade cannot draw an old frame over the
            // new picture.
            StopFading(Timer, Data);
            if (transition.Active()) {
                if (!transition.PaintKept(PaintOnDC)) transition.Repaint();
            } else if (Data->HostControl != nullptr)
                Data->HostControl->Repaint();
        }
    }
    ShowGlowingIfNeeded(Data, Half, nullptr);
}

void AnimChange(TsFadeTimer*& Timer, TsCommonData* Data, bool Half, TFadeDirection Direction) {
    if (!FadingEnabled(Data)) return;
    if (Timer == nullptr) {
        if (TsFadeTimer* idle = Data->HostControl != nullptr ? IdleTimerOf(Data->HostControl) : nullptr) {
            Timer = idle;
            // In use again, so it goes back on the count that StopFading took it off.
            Timer->idle_ = false;
            ++CoreState().mvAnimCount;
        } else {
            Timer = new TsFadeTimer(Data->HostControl);
        }
        Timer->SetEnabled(false);
        Timer->FadeLevel = 1;
    } else {
        Timer->FadeLevel = FadingIterations(Data);
    }
    Timer->SetOwnerData(Data);
    if (Half) Timer->Iterations = Timer->Iterations / 2;
    // A running timer arrives with the full level, say 10 of 10, or 10 of 5 when halved, and
    // starts again at 1.
    if (Timer->FadeLevel >= Timer->Iterations || Timer->FadeLevel < 1) Timer->FadeLevel = 1;
    // The host rebuilds its cache for the new state; the timer keeps the old image.
    if (Data->HostControl != nullptr)
        Data->HostControl->Perform(SM_MORVANTCMD, MakeSkinCommand(SKC_PREPARECACHE), 0);
    // Tested again because the host's answer to the message may have stopped the fade, which sets
    // Timer to null.
    if (Timer != nullptr) Timer->SetDirection(Direction);
}

void StopFading(TsFadeTimer*& Timer, TsCommonData*) {
    if (Timer == nullptr || Timer->HasState(fw::csDestroying)) return;
    // Taken from the control first, so that nothing reached while it stops finds it.
    std::unique_ptr<TsFadeTimer> t(std::exchange(Timer, nullptr));
    t->SetEnabled(false);
    t->SetDirection(fdNone);
    // Kept for the control's next fade, without the images of this one.
    const fw::TComponent* owner = t->Owner();
    // On this return the unique_ptr deletes the timer. It is parked only if its owner lives on and
    // has no idle timer yet, so one at most is kept per owner.
    if (owner == nullptr || owner->HasState(fw::csDestroying) || Terminating() ||
        IdleTimerOf(owner) != nullptr)
        return;
    t->OwnerData = nullptr;
    // An empty bitmap and not null, because SetOwnerData assigns into it without a test; work_ may
    // be null, as Change makes it when needed.
    t->BmpFrom = std::make_unique<fw::TBitmap>();
    t->work_.reset();
    t->idle_ = true;
    --CoreState().mvAnimCount;
    t.release();  // its owner frees it
}

void StopFading(std::unique_ptr<TsAnimTimer>& Timer, TsCommonData*) {
    if (Timer == nullptr || Timer->HasState(fw::csDestroying)) return;
    // The host's pointer is null before the timer is destroyed. This kind is always freed.
    std::unique_ptr<TsAnimTimer> t = std::move(Timer);
    t->SetEnabled(false);
    t.reset();
}

}  // namespace skin
