// Locking the skinned forms around a skin change: CopyExForms, LockForms and UnLockForms freeze
// and release the forms of the registry (skin/core/skinned_forms.h) that take part (CopyExForms ->
// load -> LockForms -> broadcast of the new skin -> UnLockForms). The skin manager calls them through
// the form services (skin/core/services.h).
#pragma once

namespace fw {
class TComponent;
}

namespace skin {

/// Around a skin change of Manager.
/// Notes which forms take part and keeps their images.
void CopyExForms(fw::TComponent* Manager);
/// Freezes the forms taking part before the new skin is broadcast.
void LockForms(fw::TComponent* Manager);
/// Releases the frozen forms and repaints them; Animate lets them show the change animated.
void UnLockForms(fw::TComponent* Manager, bool Animate);

}  // namespace skin
