/*
 * Finds published properties by walking from a class to its ancestors, and reads or writes them
 * through the accessor functions stored in each record. The overloads taking a name resolve it
 * with Need, which throws when nothing matches, and pass the record to the overload that checks
 * kind and accessor. Enumerations, booleans and sets travel as ordinals, and their text forms are
 * translated through the record's EnumNames before or after that call. Overloads taking a record
 * use it unchecked, so it must not be null.
 */
#include "framework/rtl/typinfo.h"

#include "framework/rtl/sysutils.h"

namespace fw {
namespace {

const char* KindName(TTypeKind k) {
    switch (k) {
        case tkInteger:
            return "Integer";
        case tkChar:
            return "Char";
        case tkEnumeration:
            return "Enumeration";
        case tkBool:
            return "Boolean";
        case tkFloat:
            return "Float";
        case tkString:
            return "String";
        case tkSet:
            return "Set";
        case tkClass:
            return "Class";
        case tkMethod:
            return "Method";
        default:
            return "Unknown";
    }
}

// A null object gives the same "does not exist" error as an unknown name, so callers can use the
// result without a null check.
PPropInfo Need(const TObject* obj, const std::string& name) {
    PPropInfo p = obj ? GetPropInfo(obj, name) : nullptr;
    if (!p) throw EPropertyError(Format("Property %s does not exist", {name}));
    return p;
}

[[noreturn]] void WrongKind(PPropInfo p) {
    throw EPropertyError(Format("Invalid property type: %s", {std::string(KindName(p->Kind))}));
}

[[noreturn]] void ReadOnly(PPropInfo p) {
    throw EPropertyError(Format("Property %s is read-only", {p->Name}));
}

// Sets count as ordinals because their bit mask moves through GetOrd and SetOrd like any integer.
bool IsOrdinal(TTypeKind k) {
    return k == tkInteger || k == tkChar || k == tkEnumeration || k == tkBool || k == tkSet;
}

}  // namespace

// The nearest class wins, and within one class the search runs backwards, so the record added last
// hides an earlier one of the same name. The pointer is borrowed from the class's list; callers
// must not delete it.
PPropInfo GetPropInfo(TClass cls, const std::string& name) {
    for (TClass c = cls; c; c = c->Parent()) {
        const auto& props = c->OwnProperties();
        for (auto it = props.rbegin(); it != props.rend(); ++it)
            if (SameText((*it)->Name, name)) return it->get();
    }
    return nullptr;
}

PPropInfo GetPropInfo(const TObject* obj, const std::string& name) {
    return obj ? GetPropInfo(obj->ClassType(), name) : nullptr;
}

// The chain is collected from the class upwards and then read backwards, so the root's properties
// come first. A re-published name replaces the old record in its place: if the base has Name and
// Width, and the derived class has Name and Color, the result is Name (derived), Width, Color.
std::vector<PPropInfo> GetPropList(TClass cls) {
    std::vector<TClass> chain;
    for (TClass c = cls; c; c = c->Parent()) chain.push_back(c);
    std::vector<PPropInfo> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const auto& p : (*it)->OwnProperties()) {
            bool replaced = false;
            for (auto& q : out)
                if (SameText(q->Name, p->Name)) {
                    // Overwriting also within one class keeps the last record, which agrees with
                    // GetPropInfo.
                    q = p.get();
                    replaced = true;
                    break;
                }
            if (!replaced) out.push_back(p.get());
        }
    }
    return out;
}

std::vector<PPropInfo> GetPropList(const TObject* obj) {
    return obj ? GetPropList(obj->ClassType()) : std::vector<PPropInfo>{};
}

bool IsPublishedProp(TClass cls, const std::string& name) {
    return GetPropInfo(cls, name) != nullptr;
}
bool IsPublishedProp(const TObject* obj, const std::string& name) {
    return GetPropInfo(obj, name) != nullptr;
}

TTypeKind PropType(const TObject* obj, const std::string& name) {
    return Need(obj, name)->Kind;
}

std::int64_t GetOrdProp(const TObject* obj, PPropInfo info) {
    // A record without a getter is reported as a wrong kind too; the other typed getters do the
    // same.
    if (!IsOrdinal(info->Kind) || !info->GetOrd) WrongKind(info);
    return info->GetOrd(obj);
}
std::int64_t GetOrdProp(const TObject* obj, const std::string& name) {
    return GetOrdProp(obj, Need(obj, name));
}

void SetOrdProp(TObject* obj, PPropInfo info, std::int64_t value) {
    // Kind is tested before the setter, so a read-only property of another kind gives the type
    // error, not the read-only one. The other setters keep this order.
    if (!IsOrdinal(info->Kind)) WrongKind(info);
    if (!info->SetOrd) ReadOnly(info);
    info->SetOrd(obj, value);
}
void SetOrdProp(TObject* obj, const std::string& name, std::int64_t value) {
    SetOrdProp(obj, Need(obj, name), value);
}

std::string GetStrProp(const TObject* obj, PPropInfo info) {
    if (info->Kind != tkString || !info->GetStr) WrongKind(info);
    return info->GetStr(obj);
}
std::string GetStrProp(const TObject* obj, const std::string& name) {
    return GetStrProp(obj, Need(obj, name));
}

void SetStrProp(TObject* obj, PPropInfo info, const std::string& value) {
    if (info->Kind != tkString) WrongKind(info);
    if (!info->SetStr) ReadOnly(info);
    info->SetStr(obj, value);
}
void SetStrProp(TObject* obj, const std::string& name, const std::string& value) {
    SetStrProp(obj, Need(obj, name), value);
}

double GetFloatProp(const TObject* obj, PPropInfo info) {
    if (info->Kind != tkFloat || !info->GetFloat) WrongKind(info);
    return info->GetFloat(obj);
}
double GetFloatProp(const TObject* obj, const std::string& name) {
    return GetFloatProp(obj, Need(obj, name));
}

void SetFloatProp(TObject* obj, PPropInfo info, double value) {
    if (info->Kind != tkFloat) WrongKind(info);
    if (!info->SetFloat) ReadOnly(info);
    info->SetFloat(obj, value);
}
void SetFloatProp(TObject* obj, const std::string& name, double value) {
    SetFloatProp(obj, Need(obj, name), value);
}

std::string GetEnumName(PPropInfo info, std::int64_t value) {
    // The signed value is tested before the cast; a negative one would otherwise become a huge
    // index.
    if (value < 0 || value >= static_cast<std::int64_t>(info->EnumNames.size())) return {};
    return info->EnumNames[static_cast<std::size_t>(value)];
}

int GetEnumValue(PPropInfo info, const std::string& name) {
    for (std::size_t i = 0; i < info->EnumNames.size(); ++i)
        if (SameText(info->EnumNames[i], name)) return static_cast<int>(i);
    return -1;
}

std::string GetEnumProp(const TObject* obj, const std::string& name) {
    PPropInfo p = Need(obj, name);
    // Booleans use the same name table, so their record needs EnumNames filled for a name to be
    // found.
    if (p->Kind != tkEnumeration && p->Kind != tkBool) WrongKind(p);
    return GetEnumName(p, GetOrdProp(obj, p));
}

void SetEnumProp(TObject* obj, const std::string& name, const std::string& value) {
    PPropInfo p = Need(obj, name);
    if (p->Kind != tkEnumeration && p->Kind != tkBool) WrongKind(p);
    int v = GetEnumValue(p, value);
    // Rejected before the write, so an unknown name leaves the property as it was.
    if (v < 0) throw EPropertyConvertError(Format("Invalid enumeration value: %s", {value}));
    SetOrdProp(obj, p, v);
}

// Element i stands for bit i: with names a, b, c the value 5 gives "a,c". Bits without a name are
// dropped silently, and the limit of 64 keeps the shift within the mask's width.
std::string SetToString(PPropInfo info, std::uint64_t value, bool brackets) {
    std::string out;
    for (std::size_t i = 0; i < info->EnumNames.size() && i < 64; ++i) {
        if (!(value & (std::uint64_t{1} << i))) continue;
        if (!out.empty()) out += ',';
        out += info->EnumNames[i];
    }
    return brackets ? "[" + out + "]" : out;
}

// With names a, b, c the text "[a, b]" is cut to "a, b"; the pieces "a" and " b" set bits 0 and 1,
// giving 3. Each bracket is removed on its own, so one without its partner is accepted. Repeating
// a name changes nothing, as bits are combined with OR.
std::uint64_t StringToSet(PPropInfo info, const std::string& text) {
    std::string t = Trim(text);
    if (!t.empty() && t.front() == '[') t.erase(0, 1);
    if (!t.empty() && t.back() == ']') t.pop_back();
    std::uint64_t v = 0;
    std::size_t i = 0;
    // The bound includes the end position, so empty text makes one pass with an empty name and
    // yields the empty set.
    while (i <= t.size()) {
        std::size_t e = t.find(',', i);
        if (e == std::string::npos) e = t.size();
        std::string name = Trim(t.substr(i, e - i));
        if (!name.empty()) {
            int bit = GetEnumValue(info, name);
            // Besides unknown names (-1), this stops elements past bit 63, for which the shift
            // would be undefined.
            if (bit < 0 || bit >= 64)
                throw EPropertyConvertError(Format("Invalid property element: %s", {name}));
            v |= std::uint64_t{1} << bit;
        } else if (e < t.size()) {
            throw EPropertyConvertError(Format("Invalid property element: %s", {name}));
        }
        i = e + 1;
    }
    return v;
}

std::string GetSetProp(const TObject* obj, const std::string& name, bool brackets) {
    PPropInfo p = Need(obj, name);
    if (p->Kind != tkSet) WrongKind(p);
    return SetToString(p, static_cast<std::uint64_t>(GetOrdProp(obj, p)), brackets);
}

void SetSetProp(TObject* obj, const std::string& name, const std::string& value) {
    PPropInfo p = Need(obj, name);
    if (p->Kind != tkSet) WrongKind(p);
    // The text is converted completely before the write, so a bad element leaves the property
    // untouched.
    SetOrdProp(obj, p, static_cast<std::int64_t>(StringToSet(p, value)));
}

TObject* GetObjectProp(const TObject* obj, PPropInfo info) {
    if (info->Kind != tkClass || !info->GetObj) WrongKind(info);
    return info->GetObj(obj);
}

TObject* GetObjectProp(const TObject* obj, const std::string& name, TClass minClass) {
    TObject* v = GetObjectProp(obj, Need(obj, name));
    // An object of another class comes back as null, which the caller cannot tell from an empty
    // property. Without minClass, whatever the property holds is returned.
    if (v && minClass && !v->InheritsFrom(minClass)) return nullptr;
    return v;
}

void SetObjectProp(TObject* obj, PPropInfo info, TObject* value) {
    if (info->Kind != tkClass) WrongKind(info);
    if (!info->SetObj) ReadOnly(info);
    // Null skips the class test, so a reference can be cleared; a record without PropClass takes
    // an object of any class.
    if (value && info->PropClass && !value->InheritsFrom(info->PropClass))
        throw EPropertyError("Invalid property value");
    info->SetObj(obj, value);
}
void SetObjectProp(TObject* obj, const std::string& name, TObject* value) {
    SetObjectProp(obj, Need(obj, name), value);
}

TRawMethod GetMethodProp(const TObject* obj, PPropInfo info) {
    if (info->Kind != tkMethod || !info->GetMethod) WrongKind(info);
    return info->GetMethod(obj);
}
TRawMethod GetMethodProp(const TObject* obj, const std::string& name) {
    return GetMethodProp(obj, Need(obj, name));
}

void SetMethodProp(TObject* obj, PPropInfo info, const TRawMethod& value) {
    if (info->Kind != tkMethod) WrongKind(info);
    if (!info->SetMethod) ReadOnly(info);
    // An unassigned method passes without a check, which is how an event is cleared. Otherwise
    // both signatures must be present, and what they point to is compared, not the pointers;
    // calling a handler through a different signature would be undefined.
    if (value.Assigned() &&
        (!value.Code.signature || !info->MethodSignature || *value.Code.signature != *info->MethodSignature))
        throw EPropertyError("Invalid property value");
    info->SetMethod(obj, value);
}
void SetMethodProp(TObject* obj, const std::string& name, const TRawMethod& value) {
    SetMethodProp(obj, Need(obj, name), value);
}

}  // namespace fw
