/*
 * Answers questions about classes at run time by walking the parent links of their records, from
 * the most derived class up to TObject, whose null parent ends the walk. Property and method lists
 * are filled on first request, so look-ups go through OwnProperties and OwnMethods. A separate
 * table, guarded by one mutex, finds registered classes by upper-cased name.
 */
#include "framework/rtl/object.h"

#include <map>

#include "framework/rtl/sysutils.h"

namespace fw {

TClass TObject::StaticClass() noexcept {
    static const TClassInfo info("TObject", nullptr, nullptr);
    return &info;
}

bool TClassInfo::InheritsFrom(TClass other) const {
    for (TClass c = this; c; c = c->parent_)
        if (c == other) return true;
    return false;
}

bool TClassInfo::InheritsFrom(const std::string& name) const {
    for (TClass c = this; c; c = c->parent_)
        if (SameText(c->name_, name)) return true;
    return false;
}

void TClassInfo::EnsurePublished() const {
    // Concurrent first readers wait here until the lists are complete. The hook must not ask for
    // this record's own lists, as that would re-enter the same once_flag.
    std::call_once(once_, [this] {
        if (publish_) publish_(const_cast<TClassInfo&>(*this));
    });
}

const std::vector<std::unique_ptr<TPropInfo>>& TClassInfo::OwnProperties() const {
    EnsurePublished();
    return props_;
}

const std::vector<TMethodInfo>& TClassInfo::OwnMethods() const {
    EnsurePublished();
    return methods_;
}

TPropInfo& TClassInfo::AddProperty(std::unique_ptr<TPropInfo> info) {
    // A class may re-publish an inherited property with other accessors or default: the newest
    // registration of a name wins in look-ups because they search from the most derived class.
    props_.push_back(std::move(info));
    // Stays valid as more properties are added: growth of the vector moves the owning pointers,
    // not the records.
    return *props_.back();
}

void TClassInfo::AddMethod(TMethodInfo info) {
    methods_.push_back(std::move(info));
}

TRawMethod TObject::MethodAddress(const std::string& name) {
    // The nearest class wins, so a derived class's method hides an inherited one of the same name.
    for (TClass c = ClassType(); c; c = c->Parent())
        for (const auto& m : c->OwnMethods())
            if (SameText(m.Name, name)) return TRawMethod{m.Self(this), m.Code};
    return {};
}

std::string TObject::MethodName(const TMethodCode& code) const {
    if (code.IsNull()) return {};
    for (TClass c = ClassType(); c; c = c->Parent())
        for (const auto& m : c->OwnMethods())
            if (m.Code == code) return m.Name;
    return {};
}

namespace {
struct ClassRegistry {
    std::mutex mutex;
    std::map<std::string, TClass> byName;  // upper-cased names
};
ClassRegistry& Registry() {
    // Built on first call, so classes can register during static initialisation.
    static ClassRegistry r;
    return r;
}
}  // namespace

void RegisterClassInfo(TClass cls, TClassInfo::Factory factory) {
    auto& r = Registry();
    std::lock_guard lock(r.mutex);
    // A null factory leaves an earlier creator in place.
    if (factory) cls->SetCreator(factory);
    r.byName[UpperCase(cls->Name())] = cls;
}

void UnRegisterClass(TClass cls) {
    auto& r = Registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(UpperCase(cls->Name()));
    // A later class may have taken over the name; its entry must stay.
    if (it != r.byName.end() && it->second == cls) r.byName.erase(it);
}

TClass GetClass(const std::string& name) {
    auto& r = Registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(UpperCase(name));
    return it == r.byName.end() ? nullptr : it->second;
}

std::vector<TClass> GetRegisteredClasses() {
    auto& r = Registry();
    std::lock_guard lock(r.mutex);
    std::vector<TClass> classes;
    classes.reserve(r.byName.size());
    for (const auto& [name, cls] : r.byName) classes.push_back(cls);
    return classes;
}

TClass FindClass(const std::string& name) {
    TClass c = GetClass(name);
    if (!c) throw EClassNotFound(Format("Class %s not found", {name}));
    return c;
}

}  // namespace fw
