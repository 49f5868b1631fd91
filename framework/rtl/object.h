/// @file
/// The object model of the component framework: TObject with real class names, class
/// information records, comparable method values (events) and published-property records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

/// The component framework: the object model, the run-time library, streams, graphics, controls,
/// forms and the application object, over the platform layer.
namespace fw {

class TObject;
class TComponent;
class TClassInfo;
struct TPropInfo;
struct TMethodInfo;
/// A class reference: the information record of a framework class, as StaticClass() and ClassType() return
/// it.
using TClass = const TClassInfo*;

namespace detail {
template <class T>
void PublishHook(TClassInfo& info);
/// Runs a class's static Publish function once, when its class information is first asked for.
template <class T>
struct PublishAccess;
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Method values. A method is an object plus a member function; two methods are equal when both
// parts are equal. TMethod<Sig> is the typed event; TRawMethod the untyped record that property
// look-ups and the form reader move around.

/// The code half of a method value: a trampoline and the member-function pointer it calls.
struct TMethodCode {
    /// The type-erased trampoline pointer; TMethod casts it back to its own signature.
    using Invoker = void (*)();
    Invoker invoker = nullptr;                  ///< type-erased trampoline, cast back by TMethod<Sig>
    unsigned char member[2 * sizeof(void*)]{};  ///< bytes of the member-function pointer
    const std::type_info* signature = nullptr;  ///< the event signature this code belongs to
    /// True when no member function is bound.
    bool IsNull() const { return invoker == nullptr; }
    /// Two codes are equal when they call the same member function through the same trampoline.
    friend bool operator==(const TMethodCode& a, const TMethodCode& b) {
        return a.invoker == b.invoker && std::memcmp(a.member, b.member, sizeof a.member) == 0;
    }
};

/// An untyped method value: an object and the code to call on it. Property look-ups and the form reader pass
/// events around in this form.
struct TRawMethod {
    void* Data = nullptr;  ///< the object, as a pointer to the class that declared the member
    /// The member function to call on Data.
    TMethodCode Code;
    /// True when a member function is bound.
    bool Assigned() const { return !Code.IsNull(); }
    /// Equal when both the object and the member function are equal.
    friend bool operator==(const TRawMethod& a, const TRawMethod& b) {
        return a.Data == b.Data && a.Code == b.Code;
    }
};

namespace detail {
/// Where every event of the program passes (TMethod's call): counts the handlers running and holds
/// the event's sender meanwhile, so that a handler that frees its sender, the sender's form or
/// anything holding it through Free() leaves it to the message loop (framework/rtl/free_watch.h).
/// An event whose sender is retired (freed later) is not raised at all.
class TEventScope {
public:
    explicit TEventScope(TObject* sender);
    ~TEventScope();
    TEventScope(const TEventScope&) = delete;
    TEventScope& operator=(const TEventScope&) = delete;
    /// True when the sender is retired: the handler is not called.
    bool Skip() const { return skip_; }

private:
    std::size_t hold_;
    bool skip_ = false;
};

/// The object that raised an event: its first argument when that is a framework object.
inline TObject* SenderOf() {
    return nullptr;
}
template <class First, class... Rest>
TObject* SenderOf(const First& first, const Rest&...) {
    if constexpr (std::is_pointer_v<First> && std::is_convertible_v<First, const TObject*>)
        return const_cast<TObject*>(static_cast<const TObject*>(first));
    else
        return nullptr;
}
}  // namespace detail

template <class Sig>
class TMethod;

/// A typed event: an object plus one of its member functions, called like a function.
/// Two events are equal when they bind the same member function of the same object; an empty event called
/// returns a value-initialised result.
template <class R, class... A>
class TMethod<R(A...)> {
public:
    /// The function type this event calls (return type and arguments).
    using Signature = R(A...);
    TMethod() = default;
    /// An empty event (same as the default one); allows `OnClick = nullptr`.
    TMethod(std::nullptr_t) {}
    /// The object is kept as a pointer to the class that declares the member, so binding the
    /// same method through a derived object gives an equal value.
    template <class D, class C>
    requires std::is_base_of_v<C, D> TMethod(D* object, R (C::*member)(A...)) {
        using MemberFn = R (C::*)(A...);
        MemberFn fn = member;
        static_assert(sizeof(MemberFn) <= sizeof(TMethodCode::member), "member pointer too large");
        raw_.Data = static_cast<void*>(static_cast<C*>(object));
        std::memcpy(raw_.Code.member, &fn, sizeof fn);
        raw_.Code.invoker = reinterpret_cast<TMethodCode::Invoker>(&Trampoline<C>);
        raw_.Code.signature = &typeid(Signature);
    }
    /// The method code of a member function, without an object (used by method tables).
    template <class C>
    static TMethodCode CodeOf(R (C::*member)(A...)) {
        TMethod m(static_cast<C*>(nullptr), member);
        return m.raw_.Code;
    }
    /// Rebuilds a typed method from a raw record; an empty method when the signature differs.
    static TMethod FromRaw(const TRawMethod& raw) {
        TMethod m;
        if (raw.Code.IsNull() || raw.Code.signature == nullptr || *raw.Code.signature != typeid(Signature))
            return m;
        m.raw_ = raw;
        return m;
    }
    /// True when the raw method is empty or was made for this event's signature, so FromRaw would keep it.
    static bool Accepts(const TRawMethod& raw) {
        return raw.Code.IsNull() || (raw.Code.signature && *raw.Code.signature == typeid(Signature));
    }

    /// Unbinds the event.
    TMethod& operator=(std::nullptr_t) {
        raw_ = TRawMethod{};
        return *this;
    }
    /// True when a member function is bound.
    explicit operator bool() const { return raw_.Assigned(); }
    /// True when a member function is bound.
    bool Assigned() const { return raw_.Assigned(); }
    /// The bound object (as a pointer to the class that declared the member), or null.
    void* Data() const { return raw_.Data; }
    /// The untyped record of this event, for property access and comparisons.
    const TRawMethod& Raw() const { return raw_; }

    /// Calls the bound member function; an empty event, or one whose sender (first argument) was
    /// freed later and is retired, does nothing and returns R{}.
    R operator()(A... args) const {
        using Tramp = R (*)(void*, const unsigned char*, A...);
        if (!raw_.Assigned()) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        const detail::TEventScope scope(detail::SenderOf(args...));
        if (scope.Skip()) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        auto fn = reinterpret_cast<Tramp>(raw_.Code.invoker);
        return fn(raw_.Data, raw_.Code.member, std::forward<A>(args)...);
    }

    /// Equal when object and member function are the same.
    friend bool operator==(const TMethod& a, const TMethod& b) { return a.raw_ == b.raw_; }
    /// True when the event is empty, so `if (OnClick == nullptr)` reads naturally.
    friend bool operator==(const TMethod& a, std::nullptr_t) { return !a.raw_.Assigned(); }

private:
    template <class C>
    static R Trampoline(void* object, const unsigned char* member, A... args) {
        R (C::*fn)(A...);
        std::memcpy(&fn, member, sizeof fn);
        return (static_cast<C*>(object)->*fn)(std::forward<A>(args)...);
    }
    TRawMethod raw_;
};

/// The plain event of the framework: called with the object that raised it (OnClick, OnChange, ...).
using TNotifyEvent = TMethod<void(TObject* Sender)>;

// ---------------------------------------------------------------------------------------------
// Published properties.

/// The kind of value a published property holds; it chooses which accessors of TPropInfo are set.
enum class TTypeKind {
    /// No published kind.
    tkUnknown,
    /// An integer.
    tkInteger,
    /// A character.
    tkChar,
    /// An enumeration (EnumNames names its values).
    tkEnumeration,
    /// A boolean.
    tkBool,
    /// A floating-point number.
    tkFloat,
    /// A string.
    tkString,
    /// A set (a bit mask over EnumNames).
    tkSet,
    /// An object: a sub-object or a component reference.
    tkClass,
    /// An event.
    tkMethod
};
using enum TTypeKind;

/// Everything known about one published property: its name, kind, default and type-erased accessors.
/// Form descriptions and the typinfo look-ups read and write properties only through this record.
struct TPropInfo {
    /// The property's name as written in form descriptions (matched case-insensitively).
    std::string Name;
    /// The kind of value, which decides which Get/Set pair is filled in.
    TTypeKind Kind = tkUnknown;
    TClass Owner = nullptr;                           ///< class that published the property
    std::vector<std::string> EnumNames;               ///< enumeration names, or the element names of a set
    TClass PropClass = nullptr;                       ///< tkClass: class of the property's value
    const std::type_info* MethodSignature = nullptr;  ///< tkMethod
    bool HasDefault = false;                          ///< ordinal properties: value not stored when equal
    /// The default value when HasDefault is set.
    std::int64_t Default = 0;
    /// Integer and char properties: the values the property's type can hold, in either its signed
    /// or its unsigned spelling (a 32-bit property takes -2147483648 .. 4294967295).
    std::int64_t MinValue = INT64_MIN;
    /// The largest value the property's type holds (see MinValue).
    std::int64_t MaxValue = INT64_MAX;

    /// Reads an ordinal property (integer, char, enumeration, boolean or set as a bit mask).
    std::function<std::int64_t(const TObject*)> GetOrd;
    /// Writes an ordinal property; empty for a read-only property.
    std::function<void(TObject*, std::int64_t)> SetOrd;
    /// Reads a string property.
    std::function<std::string(const TObject*)> GetStr;
    /// Writes a string property; empty for a read-only property.
    std::function<void(TObject*, const std::string&)> SetStr;
    /// Reads a floating-point property.
    std::function<double(const TObject*)> GetFloat;
    /// Writes a floating-point property; empty for a read-only property.
    std::function<void(TObject*, double)> SetFloat;
    /// Reads an object-valued property (sub-object or component reference).
    std::function<TObject*(const TObject*)> GetObj;
    /// Writes an object-valued property; empty for a read-only property.
    std::function<void(TObject*, TObject*)> SetObj;
    /// Reads an event property as an untyped method.
    std::function<TRawMethod(const TObject*)> GetMethod;
    /// Writes an event property; empty for a read-only property.
    std::function<void(TObject*, const TRawMethod&)> SetMethod;
    std::function<bool(const TObject*)> Stored;  ///< optional: decides whether a writer stores it
    /// Optional names for integer values (colours, cursors): used by form descriptions.
    std::function<bool(const std::string&, std::int64_t&)> IdentToInt;
    /// Turns an integer value back into its name; false when the value has none.
    std::function<bool(std::int64_t, std::string&)> IntToIdent;

    /// True when any setter is present, so the property can be assigned.
    bool Writable() const { return SetOrd || SetStr || SetFloat || SetObj || SetMethod; }
    /// Marks the property as having a default value, which writers leave out; returns the record for
    /// chaining.
    TPropInfo& SetDefault(std::int64_t value) {
        HasDefault = true;
        Default = value;
        return *this;
    }
};

/// A published method of a form or frame class: events in form descriptions are bound by name.
struct TMethodInfo {
    /// The method's name as form descriptions spell it in events (OnClick = Button1Click).
    std::string Name;
    /// The member-function code the event is bound to.
    TMethodCode Code;
    std::function<void*(TObject*)> Self;  ///< the object as a pointer to the declaring class
};

// ---------------------------------------------------------------------------------------------
// Class information: one record per class, created by FW_CLASS.

/// The information record of one framework class: its name, parent, published properties and methods, and the
/// factory that creates it by name.
class TClassInfo {
public:
    /// Made by FW_CLASS; publish is the class's publishing hook, run the first time properties are asked for.
    TClassInfo(const char* name, TClass parent, void (*publish)(TClassInfo&))
        : name_(name), parent_(parent), publish_(publish) {}
    TClassInfo(const TClassInfo&) = delete;
    TClassInfo& operator=(const TClassInfo&) = delete;

    /// The class name, as ClassName() and form descriptions spell it.
    const std::string& Name() const { return name_; }
    /// The parent class, or null for TObject.
    TClass Parent() const { return parent_; }
    /// True when this class is other or derives from it.
    bool InheritsFrom(TClass other) const;
    bool InheritsFrom(const std::string& name) const;  ///< case-insensitive, like class names

    /// Properties published by this class only, in registration order.
    const std::vector<std::unique_ptr<TPropInfo>>& OwnProperties() const;
    /// Methods published by this class only (event handlers that form descriptions name).
    const std::vector<TMethodInfo>& OwnMethods() const;

    /// Factory registered by RegisterClass; null for classes that cannot be created by name.
    using Factory = TObject* (*)(TComponent* owner);
    /// The factory that creates an object of this class, or null.
    Factory Creator() const { return factory_; }
    /// Sets the factory; RegisterClass calls it.
    void SetCreator(Factory f) const { factory_ = f; }

    /// Used by TPublisher while the class publishes itself.
    TPropInfo& AddProperty(std::unique_ptr<TPropInfo> info);
    /// Adds a published method; used by TPublisher.
    void AddMethod(TMethodInfo info);

private:
    void EnsurePublished() const;
    std::string name_;
    TClass parent_;
    void (*publish_)(TClassInfo&);
    mutable std::once_flag once_;
    mutable std::vector<std::unique_ptr<TPropInfo>> props_;
    mutable std::vector<TMethodInfo> methods_;
    mutable Factory factory_ = nullptr;
};

// Place at the top of every framework and system class:  class TFoo : public TBar { FW_CLASS(TFoo, TBar) ...
// }; (Classes at namespace scope: a local class cannot hold the member template it declares.)
/// Declares the class-information members of a framework class: StaticClass(), ClassType() and the
/// `inherited` alias.
#define FW_CLASS(Self, Parent)                                                                              \
public:                                                                                                     \
    using inherited = Parent;                                                                               \
    static ::fw::TClass StaticClass() noexcept {                                                            \
        static const ::fw::TClassInfo info(#Self, Parent::StaticClass(), &::fw::detail::PublishHook<Self>); \
        return &info;                                                                                       \
    }                                                                                                       \
    ::fw::TClass ClassType() const noexcept override {                                                      \
        return StaticClass();                                                                               \
    }                                                                                                       \
    template <class>                                                                                        \
    friend struct ::fw::detail::PublishAccess;                                                              \
                                                                                                            \
private:

/// The root of every framework class: run-time class names and inheritance tests, and published-method
/// look-up by name.
class TObject {
public:
    TObject() = default;
    /// Copies the object (framework objects that are not components may be copied).
    TObject(const TObject&) = default;
    /// Copies the object.
    TObject& operator=(const TObject&) = default;
    virtual ~TObject() = default;

    /// The class information of TObject itself; FW_CLASS gives each class its own.
    static TClass StaticClass() noexcept;
    /// The class information of the object's actual (most derived) class.
    virtual TClass ClassType() const noexcept { return StaticClass(); }
    /// The object's actual class name, such as "TButton".
    const std::string& ClassName() const { return ClassType()->Name(); }
    /// The class information of the parent of the object's class.
    TClass ClassParent() const { return ClassType()->Parent(); }
    /// True when the object is of class c or a class derived from it.
    bool InheritsFrom(TClass c) const { return ClassType()->InheritsFrom(c); }
    /// True when the object's class or one of its ancestors has this name (case-insensitive).
    bool InheritsFrom(const std::string& className) const { return ClassType()->InheritsFrom(className); }
    /// True when the object is a T or derives from T (the framework's `is`).
    template <class T>
    bool Is() const {
        return InheritsFrom(T::StaticClass());
    }
    /// Address of a published method by name (case-insensitive), searched up the class chain.
    TRawMethod MethodAddress(const std::string& name);
    /// Name of the published method that a method value points to; empty when none.
    std::string MethodName(const TMethodCode& code) const;
};

/// Deletes the object and clears the pointer.
template <class T>
void FreeAndNil(T*& p) {
    T* tmp = p;
    p = nullptr;
    delete tmp;
}

// ---------------------------------------------------------------------------------------------
// TPublisher<T>: what a class's static Publish(TPublisher<Self>&) uses to publish properties and
// methods. Getters and setters are member functions (possibly of a base class) or data members.

/// What a class's static `Publish(TPublisher<Self>&)` uses to publish its properties and methods.
/// Getters and setters are member functions (possibly of a base class), data members or callables taking the
/// object.
template <class T>
class TPublisher {
public:
    /// Publishes into the class record info.
    explicit TPublisher(TClassInfo& info) : info_(info) {}

    /// An integer property; returns the record so a default can be set.
    template <class G, class S = std::nullptr_t>
    TPropInfo& Int(const std::string& name, G get, S set = nullptr) {
        return Ordinal(name, tkInteger, get, set);
    }
    /// A boolean property (stored as False/True in form descriptions).
    template <class G, class S = std::nullptr_t>
    TPropInfo& Bool(const std::string& name, G get, S set = nullptr) {
        auto& p = Ordinal(name, tkBool, get, set);
        p.EnumNames = {"False", "True"};
        return p;
    }
    /// A character property.
    template <class G, class S = std::nullptr_t>
    TPropInfo& Char(const std::string& name, G get, S set = nullptr) {
        return Ordinal(name, tkChar, get, set);
    }
    /// An enumeration property; names lists the identifiers in order of their values.
    template <class G, class S = std::nullptr_t>
    TPropInfo& Enum(const std::string& name, std::vector<std::string> names, G get, S set = nullptr) {
        auto& p = Ordinal(name, tkEnumeration, get, set);
        p.EnumNames = std::move(names);
        return p;
    }
    /// A set: bit i of the value is the element EnumNames[i].
    template <class G, class S = std::nullptr_t>
    TPropInfo& Set(const std::string& name, std::vector<std::string> names, G get, S set = nullptr) {
        auto& p = Ordinal(name, tkSet, get, set);
        p.EnumNames = std::move(names);
        return p;
    }
    /// A string property.
    template <class G, class S = std::nullptr_t>
    TPropInfo& Str(const std::string& name, G get, S set = nullptr) {
        auto p = New(name, tkString);
        p->GetStr = [get](const TObject* o) -> std::string { return std::string(Read(o, get)); };
        if constexpr (!std::is_null_pointer_v<S>)
            p->SetStr = [set](TObject* o, const std::string& v) { Write(o, set, v); };
        return info_.AddProperty(std::move(p));
    }
    /// A floating-point property.
    template <class G, class S = std::nullptr_t>
    TPropInfo& Float(const std::string& name, G get, S set = nullptr) {
        auto p = New(name, tkFloat);
        p->GetFloat = [get](const TObject* o) -> double { return static_cast<double>(Read(o, get)); };
        if constexpr (!std::is_null_pointer_v<S>)
            p->SetFloat = [set](TObject* o, double v) { WriteAs(o, set, v); };
        return info_.AddProperty(std::move(p));
    }
    /// An object-valued property (a sub-object such as a font, or a reference to a component).
    template <class V, class G, class S = std::nullptr_t>
    TPropInfo& Object(const std::string& name, G get, S set = nullptr) {
        auto p = New(name, tkClass);
        p->PropClass = V::StaticClass();
        p->GetObj = [get](const TObject* o) -> TObject* { return static_cast<TObject*>(Read(o, get)); };
        if constexpr (!std::is_null_pointer_v<S>)
            p->SetObj = [set](TObject* o, TObject* v) { Write(o, set, static_cast<V*>(v)); };
        return info_.AddProperty(std::move(p));
    }
    /// An event property of type TMethod<Sig>.
    template <class Sig, class G, class S = std::nullptr_t>
    TPropInfo& Event(const std::string& name, G get, S set = nullptr) {
        auto p = New(name, tkMethod);
        p->MethodSignature = &typeid(Sig);
        p->GetMethod = [get](const TObject* o) -> TRawMethod { return TMethod<Sig>(Read(o, get)).Raw(); };
        if constexpr (!std::is_null_pointer_v<S>)
            p->SetMethod = [set](TObject* o, const TRawMethod& v) {
                Write(o, set, TMethod<Sig>::FromRaw(v));
            };
        return info_.AddProperty(std::move(p));
    }
    /// A published method (event handler) that form descriptions can name.
    template <class C, class R, class... A>
    void Method(const std::string& name, R (C::*member)(A...)) {
        TMethodInfo m;
        m.Name = name;
        m.Code = TMethod<R(A...)>::CodeOf(member);
        m.Self = [](TObject* o) -> void* { return static_cast<void*>(static_cast<C*>(static_cast<T*>(o))); };
        info_.AddMethod(std::move(m));
    }

private:
    std::unique_ptr<TPropInfo> New(const std::string& name, TTypeKind kind) {
        auto p = std::make_unique<TPropInfo>();
        p->Name = name;
        p->Kind = kind;
        p->Owner = &info_;
        return p;
    }
    template <class G, class S>
    TPropInfo& Ordinal(const std::string& name, TTypeKind kind, G get, S set) {
        auto p = New(name, kind);
        using V = std::remove_cvref_t<decltype(Read(static_cast<const TObject*>(nullptr), get))>;
        if constexpr (std::is_integral_v<V> && sizeof(V) < sizeof(std::int64_t)) {
            constexpr int bits = 8 * sizeof(V);
            p->MinValue = -(std::int64_t{1} << (bits - 1));
            p->MaxValue = (std::int64_t{1} << bits) - 1;
        }
        p->GetOrd = [get](const TObject* o) -> std::int64_t { return ToInt(Read(o, get)); };
        if constexpr (!std::is_null_pointer_v<S>)
            p->SetOrd = [set](TObject* o, std::int64_t v) { WriteOrd(o, set, v); };
        return info_.AddProperty(std::move(p));
    }

    static const T* Self(const TObject* o) { return static_cast<const T*>(o); }
    static T* Self(TObject* o) { return static_cast<T*>(o); }

    template <class G>
    static decltype(auto) Read(const TObject* o, G get) {
        if constexpr (std::is_member_function_pointer_v<G>)
            return (Self(o)->*get)();
        else if constexpr (std::is_member_object_pointer_v<G>)
            return (Self(o)->*get);
        else
            return get(Self(o));
    }
    template <class S, class V>
    static void Write(TObject* o, S set, V&& v) {
        if constexpr (std::is_member_function_pointer_v<S>)
            (Self(o)->*set)(std::forward<V>(v));
        else if constexpr (std::is_member_object_pointer_v<S>)
            Self(o)->*set = std::forward<V>(v);
        else
            set(Self(o), std::forward<V>(v));
    }
    template <class S>
    static void WriteAs(TObject* o, S set, double v) {
        if constexpr (std::is_member_object_pointer_v<S>) {
            using F = std::remove_reference_t<decltype(Self(o)->*set)>;
            Self(o)->*set = static_cast<F>(v);
        } else {
            Write(o, set, v);
        }
    }
    template <class V>
    static std::int64_t ToInt(const V& v) {
        if constexpr (requires { v.ToInt(); })
            return static_cast<std::int64_t>(v.ToInt());
        else
            return static_cast<std::int64_t>(v);
    }
    template <class Arg>
    static Arg FromInt(std::int64_t v) {
        if constexpr (requires { Arg::FromInt(v); })
            return Arg::FromInt(v);
        else
            return static_cast<Arg>(v);
    }
    template <class M>
    struct SetterArg;
    template <class C, class Arg>
    struct SetterArg<void (C::*)(Arg)> {
        using type = std::remove_cvref_t<Arg>;
    };
    template <class S>
    static void WriteOrd(TObject* o, S set, std::int64_t v) {
        if constexpr (std::is_member_object_pointer_v<S>) {
            using F = std::remove_reference_t<decltype(Self(o)->*set)>;
            Self(o)->*set = FromInt<F>(v);
        } else if constexpr (std::is_member_function_pointer_v<S>) {
            using Arg = typename SetterArg<S>::type;
            (Self(o)->*set)(FromInt<Arg>(v));
        } else {
            set(Self(o), v);
        }
    }

    TClassInfo& info_;
};

namespace detail {
/// Runs T::Publish when the class declares one with the right signature.
template <class T>
struct PublishAccess {
    /// Publishes T's properties and methods into info.
    static void Run(TClassInfo& info) {
        if constexpr (requires { &T::Publish; }) {
            if constexpr (std::is_same_v<decltype(&T::Publish), void (*)(TPublisher<T>&)>) {
                TPublisher<T> publisher(info);
                T::Publish(publisher);
            }
        }
    }
};
/// The publishing hook that FW_CLASS stores in a class's information record.
template <class T>
void PublishHook(TClassInfo& info) {
    PublishAccess<T>::Run(info);
}
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Class registry (classes creatable by name: form descriptions).

/// Registers a class and its factory so form descriptions and GetClass/FindClass can create it by name.
void RegisterClassInfo(TClass cls, TClassInfo::Factory factory);
/// Registers T for creation by name: through its (TComponent* owner) constructor when it has one, else its
/// default constructor.
template <class T>
void RegisterClass() {
    TClassInfo::Factory f = nullptr;
    if constexpr (std::is_constructible_v<T, TComponent*> && !std::is_abstract_v<T>)
        f = [](TComponent* owner) -> TObject* { return new T(owner); };
    else if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        f = [](TComponent*) -> TObject* { return new T(); };
    RegisterClassInfo(T::StaticClass(), f);
}
/// Registers every class in the list (see RegisterClass).
template <class... T>
void RegisterClasses() {
    (RegisterClass<T>(), ...);
}
/// Removes a class from the registry; GetClass no longer finds it.
void UnRegisterClass(TClass cls);
TClass GetClass(const std::string& name);   ///< null when not registered
TClass FindClass(const std::string& name);  ///< raises EClassNotFound "Class %s not found"
/// Every registered class (RegisterClass: the framework's own classes, and those a library's start-up
/// registers), ordered by name (case-insensitively): what a tool or a test walks to reach every class that
/// can be created by name.
std::vector<TClass> GetRegisteredClasses();

}  // namespace fw
