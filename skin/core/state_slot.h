// Where a folder finds its part of the library's state record (skin/library.cpp): the part the
// record bound, or before the first start-up a default part of the folder's own.
#pragma once

namespace skin {

template <class TPart>
class TsStateSlot {
public:
    TPart& Get() const { return bound_ != nullptr ? *bound_ : Own(); }
    void Bind(TPart* Part) { bound_ = Part; }

private:
    static TPart& Own() {
        static TPart own;
        return own;
    }
    TPart* bound_ = nullptr;
};

}  // namespace skin
