// Locking the skinned forms around a skin change: CopyExForms, LockForms and UnLockForms freeze
// and release the forms of the registry (skin/core/skinned_forms.h) that take part (CopyExForms ->
// load -> LockForms -> broadcast of the new skin -> UnLockForms). The skin manager calls them through
// the form services (skin/core/services.h).
#pragma once

namespace fw {
class TComponent;
}

namespace skin {

// Around a skin change of Manager.
void CopyExForms(fw::TComponent* Manager);
void LockForms(fw::TComponent* Manager);
void UnLockForms(fw::TComponent* Manager, bool Animate);

}  // namespace skin
