// Where a folder finds its part of the library's state record (skin/library.cpp): the part the
// record bound, or before the first start-up a default part of the folder's own.
#pragma once

namespace skin {

/// Where a folder finds its part of the library's state record: the part the record bound, or a default part
/// of the folder's own before the first start-up.
template <class TPart>
class TsStateSlot {
public:
    /// The bound part, or the folder's own default part.
    TPart& Get() const { return bound_ != nullptr ? *bound_ : Own(); }
    /// Binds Part (null: the folder's default again); the record owns it.
    void Bind(TPart* Part) { bound_ = Part; }

private:
    static TPart& Own() {
        static TPart own;
        return own;
    }
    TPart* bound_ = nullptr;
};

}  // namespace skin
