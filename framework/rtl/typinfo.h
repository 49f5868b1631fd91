/// @file
/// Look-ups of published properties by name and their typed access.
///
/// Errors: EPropertyError "Property %s does not exist", "Property %s is read-only",
/// "Invalid property type: %s" (the property has another kind); EPropertyConvertError
/// "Invalid property element: %s" (set text) and "Invalid enumeration value: %s".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/rtl/object.h"

namespace fw {

/// A pointer to the record of a published property.
using PPropInfo = const TPropInfo*;

/// Case-insensitive; a class re-publishing a name hides the inherited record. Null when absent.
PPropInfo GetPropInfo(TClass cls, const std::string& name);
/// The property record of an object's class (see the overload on a class).
PPropInfo GetPropInfo(const TObject* obj, const std::string& name);
/// Every published property, inherited ones first, each name once (the most derived record).
std::vector<PPropInfo> GetPropList(TClass cls);
/// Every published property of the object's class.
std::vector<PPropInfo> GetPropList(const TObject* obj);
/// True when the class publishes a property of that name.
bool IsPublishedProp(TClass cls, const std::string& name);
/// True when the object's class publishes a property of that name.
bool IsPublishedProp(const TObject* obj, const std::string& name);
/// The kind of a published property; EPropertyError when absent.
TTypeKind PropType(const TObject* obj, const std::string& name);

/// An ordinal property (integer, char, enumeration, boolean or set as a bit mask).
std::int64_t GetOrdProp(const TObject* obj, PPropInfo info);
/// An ordinal property by name.
std::int64_t GetOrdProp(const TObject* obj, const std::string& name);
/// Writes an ordinal property; EPropertyError when the value is out of the type's range or the property is
/// read-only.
void SetOrdProp(TObject* obj, PPropInfo info, std::int64_t value);
/// Writes an ordinal property by name.
void SetOrdProp(TObject* obj, const std::string& name, std::int64_t value);

/// A string property.
std::string GetStrProp(const TObject* obj, PPropInfo info);
/// A string property by name.
std::string GetStrProp(const TObject* obj, const std::string& name);
/// Writes a string property.
void SetStrProp(TObject* obj, PPropInfo info, const std::string& value);
/// Writes a string property by name.
void SetStrProp(TObject* obj, const std::string& name, const std::string& value);

/// A floating-point property.
double GetFloatProp(const TObject* obj, PPropInfo info);
/// A floating-point property by name.
double GetFloatProp(const TObject* obj, const std::string& name);
/// Writes a floating-point property.
void SetFloatProp(TObject* obj, PPropInfo info, double value);
/// Writes a floating-point property by name.
void SetFloatProp(TObject* obj, const std::string& name, double value);

/// An enumeration or boolean property as its element name.
std::string GetEnumProp(const TObject* obj, const std::string& name);
/// Sets an enumeration or boolean property by element name (case-insensitive).
void SetEnumProp(TObject* obj, const std::string& name, const std::string& value);
std::string GetEnumName(PPropInfo info, std::int64_t value);  ///< "" when out of range
int GetEnumValue(PPropInfo info, const std::string& name);    ///< -1 when unknown (case-insensitive)

/// A set's text form: "a,b" (or "[a,b]" with brackets); reading accepts blanks and brackets.
std::string SetToString(PPropInfo info, std::uint64_t value, bool brackets = false);
/// The bit mask of a set from its text; EPropertyConvertError for an unknown element.
std::uint64_t StringToSet(PPropInfo info, const std::string& text);
/// A set property as text.
std::string GetSetProp(const TObject* obj, const std::string& name, bool brackets = false);
/// Sets a set property from text.
void SetSetProp(TObject* obj, const std::string& name, const std::string& value);

/// An object property. Setting one: the value must inherit from the property's class (EPropertyError
/// "Invalid property value" otherwise).
TObject* GetObjectProp(const TObject* obj, PPropInfo info);
/// An object property by name; EPropertyError when the value is not a minClass (when given).
TObject* GetObjectProp(const TObject* obj, const std::string& name, TClass minClass = nullptr);
/// Writes an object property.
void SetObjectProp(TObject* obj, PPropInfo info, TObject* value);
/// Writes an object property by name.
void SetObjectProp(TObject* obj, const std::string& name, TObject* value);

/// An event property. Setting one checks that the method's signature matches the event's.
TRawMethod GetMethodProp(const TObject* obj, PPropInfo info);
/// An event property by name.
TRawMethod GetMethodProp(const TObject* obj, const std::string& name);
/// Writes an event property.
void SetMethodProp(TObject* obj, PPropInfo info, const TRawMethod& value);
/// Writes an event property by name.
void SetMethodProp(TObject* obj, const std::string& name, const TRawMethod& value);

}  // namespace fw
