/// @file
/// The class library core: persistent objects, components with their owner tree, pointer lists,
/// string lists and collections. Includes the object model, streams and the run-time library.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/rtl/object.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/sysutils.h"
#include "framework/rtl/thread.h"

namespace fw {

class TComponent;
class TFiler;
class TReader;
class TWriter;

// ---------------------------------------------------------------------------------------------
// TPersistent

class TPersistent : public TObject {
    FW_CLASS(TPersistent, TObject)
public:
    /// Copies source into this object: source->AssignTo(this); EConvertError
    /// "Cannot assign a %s to a %s" when neither side knows how.
    virtual void Assign(TPersistent* source);
    virtual std::string GetNamePath();
    virtual TPersistent* GetOwner() { return nullptr; }
    /// Extra data of the object in form descriptions (for example picture data).
    virtual void DefineProperties(TFiler* filer) {}

protected:
    virtual void AssignTo(TPersistent* dest);
    [[noreturn]] void AssignError(TPersistent* source);
};

/// Callbacks of DefineProperty and DefineBinaryProperty.
using TReaderProc = std::function<void(TReader&)>;
using TWriterProc = std::function<void(TWriter&)>;
using TStreamProc = std::function<void(TStream&)>;

/// The reader or writer of form descriptions as seen by DefineProperties.
class TFiler : public TObject {
    FW_CLASS(TFiler, TObject)
public:
    virtual void DefineProperty(const std::string& name, const TReaderProc& readData,
                                const TWriterProc& writeData, bool hasData) = 0;
    virtual void DefineBinaryProperty(const std::string& name, const TStreamProc& readData,
                                      const TStreamProc& writeData, bool hasData) = 0;
    TComponent* Root() const { return root_; }
    TPersistent* Ancestor() const { return ancestor_; }

protected:
    TComponent* root_ = nullptr;
    TPersistent* ancestor_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// TComponent

enum TComponentStateFlag : unsigned {
    csLoading = 0x001,
    csReading = 0x002,
    csWriting = 0x004,
    csDestroying = 0x008,
    csDesigning = 0x010,
    csAncestor = 0x020,
    csUpdating = 0x040,
    csFixups = 0x080,
    csFreeNotification = 0x100,
    csInline = 0x200,
    csDesignInstance = 0x400,
};
using TComponentState = unsigned;
enum TOperation { opInsert, opRemove };
/// Component styles.
using TComponentStyle = unsigned;
constexpr TComponentStyle csInheritable = 0x01;
constexpr TComponentStyle csCheckPropAvail = 0x02;
constexpr TComponentStyle csSubComponent = 0x04;
constexpr TComponentStyle csTransient = 0x08;

class TReader;

/// A component with an owner: the owner frees the components it owns. A component may also be
/// deleted directly; it then leaves its owner and tells everyone who asked to be told.
class TComponent : public TPersistent {
    FW_CLASS(TComponent, TPersistent)
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    /// EComponentError "Component name "%s" is not a valid identifier" or
    /// "A component named %s already exists".
    virtual void SetName(const std::string& newName);
    std::intptr_t Tag() const { return tag_; }
    void SetTag(std::intptr_t tag) { tag_ = tag; }

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;  ///< EListError "List index out of bounds (%d)"
    int ComponentIndex() const;
    void SetComponentIndex(int index);
    /// Owned component by name (case-insensitive); null when none or name empty.
    TComponent* FindComponent(const std::string& name) const;
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    /// Frees every owned component (last first).
    void DestroyComponents();
    /// Marks this component and its owned components as being destroyed.
    void Destroying();

    /// `component` gets Notification(this, opRemove) when this component is freed, and vice versa.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    TComponentState ComponentState() const { return state_; }
    bool HasState(TComponentStateFlag flag) const { return (state_ & flag) != 0; }
    void SetDesigning(bool value, bool setChildren = true);
    void SetInline(bool value);
    /// Marks a component made by its owner's own class description (a frame's or form's resource),
    /// as opposed to one added where the owner is used.
    void SetAncestor(bool value);
    /// Used by the form reader.
    void SetLoadingState(bool loading);
    void SetReadingState(bool reading);

    /// Called after a form description has been read into this component.
    virtual void Loaded();
    /// Reads this component's part of a form description (its properties, then the components
    /// inside it); the reader calls it for every component it reads. Overriders call the inherited
    /// one to read the data.
    virtual void ReadState(TReader* reader);
    TComponentStyle ComponentStyle() const { return style_; }
    /// A subcomponent is part of the component that owns it: a form description holds its
    /// properties inside its owner's, under the property that refers to it.
    void SetSubComponent(bool value) {
        style_ = value ? (style_ | csSubComponent) : (style_ & ~csSubComponent);
    }
    /// Told about components inserted into or removed from the owner tree, and about freed
    /// components that asked for free notification. A removal reaches every component below the
    /// owner; an insertion reaches the owner and, below it, only the components that listen for
    /// insertions (ListenForInserts), so that filling an owner with n components costs O(n).
    virtual void Notification(TComponent* component, TOperation operation);

    /// The form writer and reader: the components written inside this one, the component that
    /// owns components read inside it (null: the root), the visual parent.
    virtual void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {}
    virtual TComponent* GetChildOwner() { return nullptr; }
    virtual TComponent* GetChildParent() { return this; }
    virtual bool HasParent() const { return false; }
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent* value) {}

    TPersistent* GetOwner() override { return owner_; }
    std::string GetNamePath() override { return name_; }

    static void Publish(TPublisher<TComponent>& p);

protected:
    virtual void ValidateRename(TComponent* component, const std::string& curName,
                                const std::string& newName);
    virtual void ValidateInsert(TComponent* component) {}
    void ChangeName(const std::string& newName);
    /// A component that acts on opInsert of components inserted into its owner (or an owner above)
    /// asks for them here, once, usually in its constructor.
    void ListenForInserts(bool listen);

private:
    void Insert(TComponent* component);
    void Remove(TComponent* component);
    void RemoveNotification(TComponent* component);
    bool HearsInserts() const { return listensForInserts_ || !insertListeners_.empty(); }
    void AddInsertListener(TComponent* component);
    void DropInsertListener(TComponent* component);
    void IndexName(TComponent* component);
    void UnindexName(TComponent* component);

    TComponent* owner_ = nullptr;
    std::string name_;
    std::intptr_t tag_ = 0;
    std::vector<TComponent*> components_;
    /// Owned components by lower-case name. Names are unique among siblings unless a subclass
    /// renamed past the check; from then on look-ups walk the list, which keeps the first match.
    std::unordered_map<std::string, TComponent*> names_;
    bool namesClash_ = false;
    /// Owned components that listen for insertions, or own one that does.
    std::vector<TComponent*> insertListeners_;
    bool listensForInserts_ = false;
    std::vector<TComponent*> freeNotifies_;
    TComponentState state_ = 0;
    TComponentStyle style_ = csInheritable;
};

bool IsValidIdent(const std::string& ident);

// ---------------------------------------------------------------------------------------------
// TList: a list of untyped pointers

class TList : public TObject {
    FW_CLASS(TList, TObject)
public:
    using TListSortCompare = int (*)(void* item1, void* item2);
    int Count() const { return static_cast<int>(items_.size()); }
    void SetCount(int count);
    int Capacity() const { return static_cast<int>(items_.capacity()); }
    void SetCapacity(int capacity);
    void* Items(int index) const;  ///< EListError "List index out of bounds (%d)"
    void* operator[](int index) const { return Items(index); }
    void SetItem(int index, void* item);
    int Add(void* item);
    void Insert(int index, void* item);
    void Delete(int index);
    int Remove(void* item);  ///< index removed, or -1
    void* Extract(void* item);
    int IndexOf(void* item) const;
    void Clear() { items_.clear(); }
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    void* First() const { return Items(0); }
    void* Last() const { return Items(Count() - 1); }
    void Pack();
    void Sort(TListSortCompare compare);
    std::vector<void*>& List() { return items_; }

private:
    void Check(int index) const;
    std::vector<void*> items_;
};

// ---------------------------------------------------------------------------------------------
// TStrings / TStringList

enum TDuplicates { dupIgnore, dupAccept, dupError };
using enum TDuplicates;

class TStrings : public TPersistent {
    FW_CLASS(TStrings, TPersistent)
public:
    /// The storage interface that descendants implement.
    virtual int Count() const = 0;
    virtual std::string Get(int index) const = 0;
    virtual void Put(int index, const std::string& s);
    virtual TObject* GetObject(int index) const { return nullptr; }
    virtual void PutObject(int index, TObject* object) {}
    virtual void Insert(int index, const std::string& s) = 0;
    virtual void InsertObject(int index, const std::string& s, TObject* object);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    std::string Strings(int index) const { return Get(index); }
    void SetStrings(int index, const std::string& s) { Put(index, s); }
    std::string operator[](int index) const { return Get(index); }
    TObject* Objects(int index) const { return GetObject(index); }
    void SetObjects(int index, TObject* object) { PutObject(index, object); }

    virtual int Add(const std::string& s);
    virtual int AddObject(const std::string& s, TObject* object);
    void Append(const std::string& s) { Add(s); }
    virtual void AddStrings(TStrings* strings);
    void Assign(TPersistent* source) override;
    virtual void Exchange(int index1, int index2);
    virtual void Move(int curIndex, int newIndex);
    virtual int IndexOf(const std::string& s) const;
    virtual int IndexOfName(const std::string& name) const;
    int IndexOfObject(TObject* object) const;
    bool Equals(TStrings* other) const;

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    /// Lines joined with LineBreak after each; setting splits at CR LF, LF or CR.
    virtual std::string Text() const;
    virtual void SetText(const std::string& text);
    std::string CommaText() const;
    void SetCommaText(const std::string& text);
    std::string DelimitedText() const;
    void SetDelimitedText(const std::string& text);
    char Delimiter() const { return delimiter_; }
    void SetDelimiter(char c) { delimiter_ = c; }
    char QuoteChar() const { return quoteChar_; }
    void SetQuoteChar(char c) { quoteChar_ = c; }
    bool StrictDelimiter() const { return strictDelimiter_; }
    void SetStrictDelimiter(bool v) { strictDelimiter_ = v; }
    char NameValueSeparator() const { return nameValueSeparator_; }
    void SetNameValueSeparator(char c) { nameValueSeparator_ = c; }
    const std::string& LineBreak() const { return lineBreak_; }
    void SetLineBreak(const std::string& s) { lineBreak_ = s; }

    std::string Names(int index) const;
    std::string Values(const std::string& name) const;
    /// An empty value deletes the line of the name.
    void SetValue(const std::string& name, const std::string& value);
    std::string ValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const std::string& value);

    /// Reading accepts UTF-8 (a byte-order mark is dropped) or Windows-1251 when the bytes are
    /// not valid UTF-8; writing writes UTF-8. SaveToFile writes safely (temporary file + rename).
    virtual void LoadFromStream(TStream* stream);
    virtual void SaveToStream(TStream* stream) const;
    virtual void LoadFromFile(const std::string& fileName);
    virtual void SaveToFile(const std::string& fileName) const;

    std::vector<std::string> ToVector() const;

protected:
    /// Case rule of IndexOf and IndexOfName in the base: case-insensitive.
    virtual int CompareStrings(const std::string& a, const std::string& b) const {
        return AnsiCompareText(a, b);
    }
    virtual void SetUpdateState(bool updating) {}
    [[noreturn]] void Error(const std::string& fmt, int index) const;
    void DefineProperties(TFiler* filer) override;

private:
    std::string DelimitedTextWith(char delimiter, char quote, bool strict) const;
    void SetDelimitedTextWith(const std::string& text, char delimiter, char quote, bool strict);
    int updateCount_ = 0;
    char delimiter_ = ',';
    char quoteChar_ = '"';
    char nameValueSeparator_ = '=';
    bool strictDelimiter_ = false;
    std::string lineBreak_ = "\n";
};

class TStringList : public TStrings {
    FW_CLASS(TStringList, TStrings)
public:
    using TStringListSortCompare = std::function<int(TStringList* list, int index1, int index2)>;
    TStringList() = default;
    explicit TStringList(bool ownsObjects) : ownsObjects_(ownsObjects) {}
    ~TStringList() override;
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    int Count() const override { return static_cast<int>(items_.size()); }
    std::string Get(int index) const override;
    /// The line itself, not a copy (valid until the list changes).
    const std::string& StringRef(int index) const;
    void Put(int index, const std::string& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    int Add(const std::string& s) override;
    int AddObject(const std::string& s, TObject* object) override;
    /// EStringListError "Operation not allowed on sorted list" when sorted.
    void Insert(int index, const std::string& s) override;
    void InsertObject(int index, const std::string& s, TObject* object) override;
    void Delete(int index) override;
    void Clear() override;
    void Exchange(int index1, int index2) override;
    /// Moves the line and its object (an owned object is not freed on the way).
    void Move(int curIndex, int newIndex) override;
    int IndexOf(const std::string& s) const override;

    /// Binary search of a sorted list: true when found; index is where s is or would be.
    virtual bool Find(const std::string& s, int& index) const;
    virtual void Sort();
    virtual void CustomSort(const TStringListSortCompare& compare);

    bool Sorted() const { return sorted_; }
    void SetSorted(bool value);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates d) { duplicates_ = d; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value);
    bool OwnsObjects() const { return ownsObjects_; }
    void SetOwnsObjects(bool value) { ownsObjects_ = value; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    int CompareStrings(const std::string& a, const std::string& b) const override;
    void SetUpdateState(bool updating) override;
    virtual void Changed();
    virtual void Changing();

private:
    struct Item {
        std::string s;
        TObject* object = nullptr;
    };
    void InsertItem(int index, const std::string& s, TObject* object);
    void CheckIndex(int index) const;
    std::vector<Item> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
    bool ownsObjects_ = false;
    TDuplicates duplicates_ = dupIgnore;
};

// ---------------------------------------------------------------------------------------------
// TCollection / TCollectionItem

class TCollection;

class TCollectionItem : public TPersistent {
    FW_CLASS(TCollectionItem, TPersistent)
public:
    explicit TCollectionItem(TCollection* collection);
    ~TCollectionItem() override;
    TCollectionItem(const TCollectionItem&) = delete;
    TCollectionItem& operator=(const TCollectionItem&) = delete;

    TCollection* Collection() const { return collection_; }
    void SetCollection(TCollection* value);
    int ID() const { return id_; }
    int Index() const;
    void SetIndex(int value);
    virtual std::string DisplayName() const { return ClassName(); }
    TPersistent* GetOwner() override;
    std::string GetNamePath() override;

protected:
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection* collection_ = nullptr;
    int id_ = 0;
};

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollection : public TPersistent {
    FW_CLASS(TCollection, TPersistent)
public:
    using TItemFactory = TCollectionItem* (*)(TCollection*);
    template <class T>
    static TItemFactory FactoryOf() {
        return [](TCollection* c) -> TCollectionItem* { return new T(c); };
    }
    template <class T>
    static TCollection* Create() {
        return new TCollection(T::StaticClass(), FactoryOf<T>());
    }
    TCollection(TClass itemClass, TItemFactory factory);
    ~TCollection() override;
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;

    TClass ItemClass() const { return itemClass_; }
    int Count() const { return static_cast<int>(items_.size()); }
    TCollectionItem* Items(int index) const;  ///< EListError "List index out of bounds (%d)"
    TCollectionItem* operator[](int index) const { return Items(index); }
    TCollectionItem* Add();
    TCollectionItem* Insert(int index);
    void Delete(int index);
    void Clear();
    TCollectionItem* FindItemID(int id) const;
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }
    /// Replaces the items with copies of the source collection's items (item Assign).
    void Assign(TPersistent* source) override;
    TPersistent* GetOwner() override { return owner_; }
    void SetOwner(TPersistent* owner) { owner_ = owner; }
    std::string GetNamePath() override;
    std::string PropName() const { return propName_; }
    void SetPropName(const std::string& name) { propName_ = name; }

protected:
    virtual void Update(TCollectionItem* item) {}
    virtual void Notify(TCollectionItem* item, TCollectionNotification action) {}
    void Changed();

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* item);
    void RemoveItem(TCollectionItem* item);
    TClass itemClass_;
    TItemFactory factory_;
    std::vector<TCollectionItem*> items_;
    int nextId_ = 0;
    int updateCount_ = 0;
    TPersistent* owner_ = nullptr;
    std::string propName_;
};

/// An owned collection: GetOwner returns the owner given at creation.
class TOwnedCollection : public TCollection {
    FW_CLASS(TOwnedCollection, TCollection)
public:
    TOwnedCollection(TPersistent* owner, TClass itemClass, TItemFactory factory)
        : TCollection(itemClass, factory) {
        SetOwner(owner);
    }
};

}  // namespace fw
