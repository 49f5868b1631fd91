// A skin host: the object that skins a window on behalf of a form, a frame or a dialog (a form's
// skin provider, a frame adapter, the handler of a dialog). It stands as the HostObject of the skin
// state it owns. Folders below the one that implements a host (core, graphics, the handler base)
// ask through this interface what they used to ask the concrete class.
#pragma once

namespace fw {
class TCustomForm;
struct TMessage;
}  // namespace fw

namespace skin {

/// A skin host: the object that skins a window on behalf of a form, a frame or a dialog, standing as the
/// HostObject of the skin state it owns.
class TsSkinHost {
public:
    /// True for a form's skin provider: its form's WindowProc carries the skin, and its form's colour
    /// is the one custom colours paint with.
    virtual bool IsFormProvider() const { return false; }
    /// The form whose window the host skins; null when it skins none (yet).
    virtual fw::TCustomForm* SkinnedForm() const = 0;
    /// A skin command (SM_MORVANTCMD) sent to the host itself rather than to a window; a host that
    /// takes none leaves it unanswered.
    virtual void DsgnWndProc(fw::TMessage& /*Message*/) {}

protected:
    TsSkinHost() = default;
    TsSkinHost(const TsSkinHost&) = default;
    TsSkinHost& operator=(const TsSkinHost&) = default;
    ~TsSkinHost() = default;
};

}  // namespace skin
