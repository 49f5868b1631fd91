// Look-ups of published properties by name and their typed access.
//
// Errors: EPropertyError "Property %s does not exist", "Property %s is read-only",
// "Invalid property type: %s" (the property has another kind); EPropertyConvertError
// "Invalid property element: %s" (set text) and "Invalid enumeration value: %s".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/rtl/object.h"

namespace fw {

using PPropInfo = const TPropInfo*;

// Case-insensitive; a class re-publishing a name hides the inherited record. Null when absent.
PPropInfo GetPropInfo(TClass cls, const std::string& name);
PPropInfo GetPropInfo(const TObject* obj, const std::string& name);
// Every published property, inherited ones first, each name once (the most derived record).
std::vector<PPropInfo> GetPropList(TClass cls);
std::vector<PPropInfo> GetPropList(const TObject* obj);
bool IsPublishedProp(TClass cls, const std::string& name);
bool IsPublishedProp(const TObject* obj, const std::string& name);
TTypeKind PropType(const TObject* obj, const std::string& name);

// Ordinal kinds: integer, char, enumeration, boolean and set.
std::int64_t GetOrdProp(const TObject* obj, PPropInfo info);
std::int64_t GetOrdProp(const TObject* obj, const std::string& name);
void SetOrdProp(TObject* obj, PPropInfo info, std::int64_t value);
void SetOrdProp(TObject* obj, const std::string& name, std::int64_t value);

std::string GetStrProp(const TObject* obj, PPropInfo info);
std::string GetStrProp(const TObject* obj, const std::string& name);
void SetStrProp(TObject* obj, PPropInfo info, const std::string& value);
void SetStrProp(TObject* obj, const std::string& name, const std::string& value);

double GetFloatProp(const TObject* obj, PPropInfo info);
double GetFloatProp(const TObject* obj, const std::string& name);
void SetFloatProp(TObject* obj, PPropInfo info, double value);
void SetFloatProp(TObject* obj, const std::string& name, double value);

// Enumerations (and booleans) by element name.
std::string GetEnumProp(const TObject* obj, const std::string& name);
void SetEnumProp(TObject* obj, const std::string& name, const std::string& value);
std::string GetEnumName(PPropInfo info, std::int64_t value);  // "" when out of range
int GetEnumValue(PPropInfo info, const std::string& name);    // -1 when unknown (case-insensitive)

// Sets in text form: "a,b" (or "[a,b]" with brackets); reading accepts blanks and brackets.
std::string SetToString(PPropInfo info, std::uint64_t value, bool brackets = false);
std::uint64_t StringToSet(PPropInfo info, const std::string& text);
std::string GetSetProp(const TObject* obj, const std::string& name, bool brackets = false);
void SetSetProp(TObject* obj, const std::string& name, const std::string& value);

// Object properties; the value must inherit from the property's class (EPropertyError
// "Invalid property value" otherwise).
TObject* GetObjectProp(const TObject* obj, PPropInfo info);
TObject* GetObjectProp(const TObject* obj, const std::string& name, TClass minClass = nullptr);
void SetObjectProp(TObject* obj, PPropInfo info, TObject* value);
void SetObjectProp(TObject* obj, const std::string& name, TObject* value);

// Events; setting checks that the method's signature matches the event's.
TRawMethod GetMethodProp(const TObject* obj, PPropInfo info);
TRawMethod GetMethodProp(const TObject* obj, const std::string& name);
void SetMethodProp(TObject* obj, PPropInfo info, const TRawMethod& value);
void SetMethodProp(TObject* obj, const std::string& name, const TRawMethod& value);

}  // namespace fw
