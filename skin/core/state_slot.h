// Where a folder finds its part of the library's state record (skin/library.cpp): the part the
// record bound, or, while none is bound, a default part of the folder's own. What a program sets
// before the library's first start-up lands in the default part; that start-up takes the default
// part over as the record's own, so the settings are kept, not dropped.
#pragma once

#include <memory>

namespace skin {

/// Where a folder finds its part of the library's state record: the part the record bound, or a default part
/// of the folder's own while none is bound.
template <class TPart>
class TsStateSlot {
public:
    /// The bound part, or the folder's own default part (made when first asked for).
    TPart& Get() {
        if (bound_ != nullptr) return *bound_;
        if (own_ == nullptr) own_ = std::make_unique<TPart>();
        return *own_;
    }
    /// Binds Part (null: the folder's default again); the record owns it.
    void Bind(TPart* Part) { bound_ = Part; }
    /// Hands the default part over to the caller with the values set in it (null when none was made);
    /// the next Get while nothing is bound makes a fresh one. The library's first start-up takes it as
    /// the record's part, so what a program set before the start-up stays set.
    std::unique_ptr<TPart> TakeDefault() { return std::move(own_); }

private:
    TPart* bound_ = nullptr;
    std::unique_ptr<TPart> own_;
};

}  // namespace skin
