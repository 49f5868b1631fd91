#include "skin/controls/glyph_routines.h"

#include "framework/rtl/classes.h"

namespace skin {

fw::TStringList* ThirdPartySkipForms() {
    static fw::TStringList* list = [] {
        auto* l = new fw::TStringList();
        l->Add("TApplication");
        l->Add("TfcPopup");
        return l;
    }();
    return list;
}

}  // namespace skin
