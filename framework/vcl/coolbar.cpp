/*
 * A cool bar sets up as a top-aligned container, and its window style keeps its own painting out
 * of the child windows.
 */
#include "framework/vcl/coolbar.h"

namespace fw {

TCoolBar::TCoolBar(TComponent* owner) : TWinControl(owner) {
    controlStyle_ = csAcceptsControls | csCaptureMouse | csClickEvents | csDoubleClicks | csSetCaption;
    SetBounds(0, 0, 150, 75);
    SetAlign(alTop);
}

TCoolBar::~TCoolBar() = default;

void TCoolBar::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.Style |= win::WS_CLIPCHILDREN;
}

}  // namespace fw
