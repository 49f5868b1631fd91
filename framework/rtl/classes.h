/// @file
/// The class library core: persistent objects, components with their owner tree, pointer lists,
/// string lists and collections. Includes the object model, streams and the run-time library.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/rtl/link_list.h"
#include "framework/rtl/object.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/sysutils.h"
#include "framework/rtl/thread.h"

namespace fw {

class TComponent;
class TFreeWatch;
class TFiler;
class TReader;
class TWriter;

// ---------------------------------------------------------------------------------------------
// TPersistent

/// An object that can be copied with Assign and stored in form descriptions.
class TPersistent : public TObject {
    FW_CLASS(TPersistent, TObject)
public:
    /// Copies source into this object: source->AssignTo(this); EConvertError
    /// "Cannot assign a %s to a %s" when neither side knows how.
    virtual void Assign(TPersistent* source);
    /// The object's path for messages and the form writer, such as "Form1.Button1.Font".
    virtual std::string GetNamePath();
    /// The object that owns this one in the path of GetNamePath; null at the top.
    virtual TPersistent* GetOwner() { return nullptr; }
    /// Extra data of the object in form descriptions (for example picture data).
    virtual void DefineProperties(TFiler* filer) {}

protected:
    /// Copies this object into dest; the base raises the assign error. Overridden by classes that know how to
    /// copy themselves into another class.
    virtual void AssignTo(TPersistent* dest);
    /// Raises EConvertError "Cannot assign a %s to a %s" for source and this object.
    [[noreturn]] void AssignError(TPersistent* source);
};

/// Reads a defined property's value from a form description (DefineProperty).
using TReaderProc = std::function<void(TReader&)>;
/// Writes a defined property's value in form descriptions.
using TWriterProc = std::function<void(TWriter&)>;
/// Reads or writes a binary property's bytes on a stream.
using TStreamProc = std::function<void(TStream&)>;

/// The reader or writer of form descriptions as seen by DefineProperties.
class TFiler : public TObject {
    FW_CLASS(TFiler, TObject)
public:
    /// Declares an extra property: readData reads it, writeData writes it when hasData is true.
    virtual void DefineProperty(const std::string& name, const TReaderProc& readData,
                                const TWriterProc& writeData, bool hasData) = 0;
    /// Declares an extra binary property (written as hex data in braces): readData reads it, writeData writes
    /// it when hasData.
    virtual void DefineBinaryProperty(const std::string& name, const TStreamProc& readData,
                                      const TStreamProc& writeData, bool hasData) = 0;
    /// The component at the top of the description being read or written.
    TComponent* Root() const { return root_; }
    /// The object this one inherits its values from, when writing only the differences; null otherwise.
    TPersistent* Ancestor() const { return ancestor_; }

protected:
    /// The component at the top of the description.
    TComponent* root_ = nullptr;
    /// The inherited object compared against while writing.
    TPersistent* ancestor_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// TComponent

/// A component's state while it is loaded, written or destroyed (flags of ComponentState()).
enum TComponentStateFlag : unsigned {
    /// A form description is being loaded into the component (until Loaded).
    csLoading = 0x001,
    /// The component's own properties are being read.
    csReading = 0x002,
    /// The component is being written to a form description.
    csWriting = 0x004,
    /// The component is being destroyed.
    csDestroying = 0x008,
    /// The component is shown in a designer.
    csDesigning = 0x010,
    /// The component comes from its owner's class description (an inherited form or frame).
    csAncestor = 0x020,
    /// The component is being updated from an ancestor.
    csUpdating = 0x040,
    /// Component references read from a description are still unresolved.
    csFixups = 0x080,
    /// Other components asked to be told when this one is freed.
    csFreeNotification = 0x100,
    /// The component is an inline frame of a form description.
    csInline = 0x200,
    /// The component is the root shown in a designer.
    csDesignInstance = 0x400,
};
/// A combination of TComponentStateFlag values.
using TComponentState = unsigned;
/// What happened to a component in Notification: inserted into or removed from the owner tree.
enum TOperation {
    opInsert,  ///< The component was inserted into the owner tree.
    opRemove   ///< The component was removed from the owner tree or is being freed.
};
/// Component style flags (cs* component styles, ComponentStyle()).
using TComponentStyle = unsigned;
/// Component style: inherited forms may change the component.
constexpr TComponentStyle csInheritable = 0x01;
/// Component style: the writer checks property availability (kept for compatibility).
constexpr TComponentStyle csCheckPropAvail = 0x02;
/// Component style: the component is part of its owner (see SetSubComponent).
constexpr TComponentStyle csSubComponent = 0x04;
/// Component style: the component is not written to form descriptions.
constexpr TComponentStyle csTransient = 0x08;

class TReader;

/// A component with an owner: the owner frees the components it owns. A component may also be
/// deleted directly; it then leaves its owner and tells everyone who asked to be told.
class TComponent : public TPersistent {
    FW_CLASS(TComponent, TPersistent)
public:
    /// A component owned by owner (null: nobody), which frees it with itself.
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    /// The component that frees this one; null for none.
    TComponent* Owner() const { return owner_; }
    /// The component's name, unique among the owner's components (may be empty).
    const std::string& Name() const { return name_; }
    /// EComponentError "Component name "%s" is not a valid identifier" or
    /// "A component named %s already exists".
    virtual void SetName(const std::string& newName);
    /// A free value for the program's own use.
    std::intptr_t Tag() const { return tag_; }
    /// Sets the free value.
    void SetTag(std::intptr_t tag) { tag_ = tag; }

    /// The number of components this one owns.
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;  ///< EListError "List index out of bounds (%d)"
    /// This component's index in its owner's list; -1 without owner.
    int ComponentIndex() const;
    /// Moves this component to index in its owner's list.
    void SetComponentIndex(int index);
    /// Owned component by name (case-insensitive); null when none or name empty.
    TComponent* FindComponent(const std::string& name) const;
    /// Makes this component the owner of component (taking it from its previous owner).
    void InsertComponent(TComponent* component);
    /// Stops owning component (it is not freed).
    void RemoveComponent(TComponent* component);
    /// Frees every owned component (last first).
    void DestroyComponents();
    /// Marks this component and its owned components as being destroyed.
    void Destroying();

    /// Frees the component, safely from any of its events or its holders' events: at once when
    /// nothing uses it; while a handler of the program runs, or while the component, one it holds
    /// or one that holds it (its parent, else its owner) is in dispatch, it is retired (no event
    /// is raised on it any more) and the message loop frees it when that dispatch ends. A second
    /// call while it waits does nothing. See framework/rtl/free_watch.h.
    void Free();
    /// True while the component waits to be freed by the message loop (Free found it in use).
    bool FreePending() const { return freePending_; }
    /// Runs right before Free deletes the component (a form raises OnDestroy here).
    virtual void BeforeDestruction() {}

    /// `component` gets Notification(this, opRemove) when this component is freed, and vice versa.
    void FreeNotification(TComponent* component);
    /// Cancels FreeNotification with component.
    void RemoveFreeNotification(TComponent* component);

    /// The state flags (loading, reading, destroying, ...).
    TComponentState ComponentState() const { return state_; }
    /// True when the state has the flag.
    bool HasState(TComponentStateFlag flag) const { return (state_ & flag) != 0; }
    /// Marks the component (and, with setChildren, the components it owns) as shown in a designer.
    void SetDesigning(bool value, bool setChildren = true);
    /// Marks the component as an inline frame in a form description.
    void SetInline(bool value);
    /// Marks a component made by its owner's own class description (a frame's or form's resource),
    /// as opposed to one added where the owner is used.
    void SetAncestor(bool value);
    /// Used by the form reader.
    void SetLoadingState(bool loading);
    /// Used by the form reader: marks the component as being read.
    void SetReadingState(bool reading);

    /// Called after a form description has been read into this component.
    virtual void Loaded();
    /// Reads this component's part of a form description (its properties, then the components
    /// inside it); the reader calls it for every component it reads. Overriders call the inherited
    /// one to read the data.
    virtual void ReadState(TReader* reader);
    /// The style flags (cs* component styles).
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
    /// The component that owns components read inside this one, or null for the root.
    virtual TComponent* GetChildOwner() { return nullptr; }
    /// The visual parent for components read inside this one.
    virtual TComponent* GetChildParent() { return this; }
    /// True when the component has a visual parent (controls), which then writes it.
    virtual bool HasParent() const { return false; }
    /// The visual parent (a control's Parent), or null.
    virtual TComponent* GetParentComponent() const { return nullptr; }
    /// Sets the visual parent; used by the form reader.
    virtual void SetParentComponent(TComponent* value) {}

    /// The owner, for GetNamePath.
    TPersistent* GetOwner() override { return owner_; }
    /// The component's name.
    std::string GetNamePath() override { return name_; }

    /// Publishes Name and Tag.
    static void Publish(TPublisher<TComponent>& p);

protected:
    /// Checks a rename of component from curName to newName among this owner's components; raises
    /// EComponentError for a duplicate name.
    virtual void ValidateRename(TComponent* component, const std::string& curName,
                                const std::string& newName);
    /// Checks that component may be inserted; raises to refuse it.
    virtual void ValidateInsert(TComponent* component) {}
    /// Sets the name without validation.
    void ChangeName(const std::string& newName);
    /// Called once when Free found the component in use and left it to the message loop: the
    /// component stops what the program would see of it (a form hides). Nothing by default.
    virtual void Retire() {}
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
    /// The components linked with this one for free notification (FreeNotification), both ways.
    TLinkList<TComponent> freeNotifies_;
    /// The watches on this component (framework/rtl/free_watch.h), newest first: told at its
    /// freeing without a free notification's two lists.
    friend class TFreeWatch;
    TFreeWatch* freeWatches_ = nullptr;
    void TellWatchesFreed();
    friend struct FreeLater;
    bool freePending_ = false;
    TComponentState state_ = 0;
    TComponentStyle style_ = csInheritable;
};

/// True when ident is a valid identifier (letter or '_' first, then letters, digits or '_').
bool IsValidIdent(const std::string& ident);

// ---------------------------------------------------------------------------------------------
// TList: a list of untyped pointers

/// A list of untyped pointers with range-checked access.
class TList : public TObject {
    FW_CLASS(TList, TObject)
public:
    /// The comparison Sort uses: negative, zero or positive.
    using TListSortCompare = int (*)(void* item1, void* item2);
    /// The number of items.
    int Count() const { return static_cast<int>(items_.size()); }
    /// Sets the number of items; new ones are null.
    void SetCount(int count);
    /// The space reserved for items.
    int Capacity() const { return static_cast<int>(items_.capacity()); }
    /// Reserves space for capacity items.
    void SetCapacity(int capacity);
    void* Items(int index) const;  ///< EListError "List index out of bounds (%d)"
    /// The item at index (EListError when out of range).
    void* operator[](int index) const { return Items(index); }
    /// Replaces the item at index.
    void SetItem(int index, void* item);
    /// Appends item; returns its index.
    int Add(void* item);
    /// Inserts item before index (Count appends).
    void Insert(int index, void* item);
    /// Removes the item at index.
    void Delete(int index);
    int Remove(void* item);  ///< index removed, or -1
    /// Removes item and returns it; null when absent.
    void* Extract(void* item);
    /// The index of item; -1 when absent.
    int IndexOf(void* item) const;
    /// Removes all items.
    void Clear() { items_.clear(); }
    /// Swaps two items.
    void Exchange(int index1, int index2);
    /// Moves an item from curIndex to newIndex.
    void Move(int curIndex, int newIndex);
    /// The first item (EListError when empty).
    void* First() const { return Items(0); }
    /// The last item (EListError when empty).
    void* Last() const { return Items(Count() - 1); }
    /// Removes the null items.
    void Pack();
    /// Sorts the items with compare.
    void Sort(TListSortCompare compare);
    /// The underlying vector.
    std::vector<void*>& List() { return items_; }

private:
    void Check(int index) const;
    std::vector<void*> items_;
};

// ---------------------------------------------------------------------------------------------
// TStrings / TStringList

/// What a sorted string list does with a string it already holds: ignore it, add it again or raise.
enum TDuplicates {
    dupIgnore,  ///< Adding a string already present does nothing.
    dupAccept,  ///< Duplicates are added.
    dupError    ///< Adding a duplicate raises EStringListError.
};
using enum TDuplicates;

/// The abstract list of strings, each with an optional object: lines of a memo, items of a list box, ...
/// It adds text forms (Text, CommaText, name=value pairs), loading and saving over a storage that descendants
/// implement.
class TStrings : public TPersistent {
    FW_CLASS(TStrings, TPersistent)
public:
    /// The number of strings (descendants implement the storage: Count, Get, Insert, Delete, Clear).
    virtual int Count() const = 0;
    /// The string at index.
    virtual std::string Get(int index) const = 0;
    /// Replaces the string at index.
    virtual void Put(int index, const std::string& s);
    /// The object stored with the string at index, or null.
    virtual TObject* GetObject(int index) const { return nullptr; }
    /// Stores an object with the string at index.
    virtual void PutObject(int index, TObject* object) {}
    /// Inserts s before index.
    virtual void Insert(int index, const std::string& s) = 0;
    /// Inserts s with an object before index.
    virtual void InsertObject(int index, const std::string& s, TObject* object);
    /// Removes the string at index.
    virtual void Delete(int index) = 0;
    /// Removes all strings.
    virtual void Clear() = 0;

    /// The string at index.
    std::string Strings(int index) const { return Get(index); }
    /// Replaces the string at index.
    void SetStrings(int index, const std::string& s) { Put(index, s); }
    /// The string at index.
    std::string operator[](int index) const { return Get(index); }
    /// The object stored with the string at index.
    TObject* Objects(int index) const { return GetObject(index); }
    /// Stores an object with the string at index.
    void SetObjects(int index, TObject* object) { PutObject(index, object); }

    /// Appends s; returns its index (in a sorted list: where it went).
    virtual int Add(const std::string& s);
    /// Appends s with an object; returns its index.
    virtual int AddObject(const std::string& s, TObject* object);
    /// Appends s.
    void Append(const std::string& s) { Add(s); }
    /// Appends every string (and object) of strings.
    virtual void AddStrings(TStrings* strings);
    void Assign(TPersistent* source) override;
    /// Swaps two strings with their objects.
    virtual void Exchange(int index1, int index2);
    /// Moves a string with its object from curIndex to newIndex.
    virtual void Move(int curIndex, int newIndex);
    /// The index of s (case-insensitive in the base); -1 when absent.
    virtual int IndexOf(const std::string& s) const;
    /// The index of the name=value line with this name; -1 when absent.
    virtual int IndexOfName(const std::string& name) const;
    /// The index of the first string stored with object; -1 when absent.
    int IndexOfObject(TObject* object) const;
    /// True when both lists hold the same strings in the same order.
    bool Equals(TStrings* other) const;

    /// Starts a batch of changes: change events and repaints wait until the matching EndUpdate.
    void BeginUpdate();
    /// Ends a batch begun by BeginUpdate; the last one reports the changes.
    void EndUpdate();
    /// How many BeginUpdate calls are open.
    int UpdateCount() const { return updateCount_; }

    /// Lines joined with LineBreak after each; setting splits at CR LF, LF or CR.
    virtual std::string Text() const;
    /// Replaces the lines with those of text.
    virtual void SetText(const std::string& text);
    /// The strings separated by commas, those with blanks, commas or quotes in double quotes.
    std::string CommaText() const;
    /// Replaces the strings with those of a comma-separated text.
    void SetCommaText(const std::string& text);
    /// The strings separated by Delimiter and quoted by QuoteChar when needed.
    std::string DelimitedText() const;
    /// Replaces the strings with those of a delimited text.
    void SetDelimitedText(const std::string& text);
    /// The separator of DelimitedText (',' by default).
    char Delimiter() const { return delimiter_; }
    /// Sets the separator of DelimitedText.
    void SetDelimiter(char c) { delimiter_ = c; }
    /// The quote of DelimitedText ('"' by default).
    char QuoteChar() const { return quoteChar_; }
    /// Sets the quote of DelimitedText.
    void SetQuoteChar(char c) { quoteChar_ = c; }
    /// True when only Delimiter separates strings in DelimitedText (blanks do not).
    bool StrictDelimiter() const { return strictDelimiter_; }
    /// Sets whether only Delimiter separates strings.
    void SetStrictDelimiter(bool v) { strictDelimiter_ = v; }
    /// The character between name and value in name=value lines ('=').
    char NameValueSeparator() const { return nameValueSeparator_; }
    /// Sets the name=value separator.
    void SetNameValueSeparator(char c) { nameValueSeparator_ = c; }
    /// The line end Text writes ("\n" by default).
    const std::string& LineBreak() const { return lineBreak_; }
    /// Sets the line end that Text writes.
    void SetLineBreak(const std::string& s) { lineBreak_ = s; }

    /// The name part of the name=value line at index.
    std::string Names(int index) const;
    /// The value of the name=value line with this name; "" when absent.
    std::string Values(const std::string& name) const;
    /// An empty value deletes the line of the name.
    void SetValue(const std::string& name, const std::string& value);
    /// The value part of the line at index.
    std::string ValueFromIndex(int index) const;
    /// Replaces the value part of the line at index.
    void SetValueFromIndex(int index, const std::string& value);

    /// Reading accepts UTF-8 (a byte-order mark is dropped) or Windows-1251 when the bytes are
    /// not valid UTF-8; writing writes UTF-8. SaveToFile writes safely (temporary file + rename).
    virtual void LoadFromStream(TStream* stream);
    /// Writes the lines as UTF-8 text.
    virtual void SaveToStream(TStream* stream) const;
    /// Replaces the lines with those of a text file (see LoadFromStream).
    virtual void LoadFromFile(const std::string& fileName);
    /// Writes the lines to a file, safely (see LoadFromStream).
    virtual void SaveToFile(const std::string& fileName) const;

    /// The strings as a vector.
    std::vector<std::string> ToVector() const;

protected:
    /// Case rule of IndexOf and IndexOfName in the base: case-insensitive.
    virtual int CompareStrings(const std::string& a, const std::string& b) const {
        return AnsiCompareText(a, b);
    }
    /// Called when an update batch starts (true) or ends (false).
    virtual void SetUpdateState(bool updating) {}
    /// Raises EStringListError with fmt formatted with index.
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

/// A string list that stores its strings: optional sorting, duplicate handling, owned objects and change
/// events.
class TStringList : public TStrings {
    FW_CLASS(TStringList, TStrings)
public:
    /// The comparison CustomSort uses on two indexes: negative, zero or positive.
    using TStringListSortCompare = std::function<int(TStringList* list, int index1, int index2)>;
    TStringList() = default;
    /// A list that frees the objects stored with its strings when ownsObjects is true.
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
    /// The index of s, by binary search when sorted; -1 when absent.
    int IndexOf(const std::string& s) const override;

    /// Binary search of a sorted list: true when found; index is where s is or would be.
    virtual bool Find(const std::string& s, int& index) const;
    /// Sorts the strings (by CompareStrings).
    virtual void Sort();
    /// Sorts the strings with compare.
    virtual void CustomSort(const TStringListSortCompare& compare);

    /// True when the list keeps its strings sorted.
    bool Sorted() const { return sorted_; }
    /// Sorts the list and keeps it sorted (true), or stops keeping it sorted.
    void SetSorted(bool value);
    /// What Add does with a string already in a sorted list.
    TDuplicates Duplicates() const { return duplicates_; }
    /// Sets what Add does with a duplicate in a sorted list.
    void SetDuplicates(TDuplicates d) { duplicates_ = d; }
    /// True when comparisons respect case.
    bool CaseSensitive() const { return caseSensitive_; }
    /// Sets whether comparisons respect case (a sorted list is sorted again).
    void SetCaseSensitive(bool value);
    /// True when the list frees the objects stored with its strings.
    bool OwnsObjects() const { return ownsObjects_; }
    /// Makes the list free (or not) the objects stored with its strings.
    void SetOwnsObjects(bool value) { ownsObjects_ = value; }

    /// Raised after the list changed (once per update batch).
    TNotifyEvent OnChange;
    /// Raised before the list changes.
    TNotifyEvent OnChanging;

protected:
    int CompareStrings(const std::string& a, const std::string& b) const override;
    /// Raises OnChanging when a batch starts and OnChange when it ends.
    void SetUpdateState(bool updating) override;
    /// Raises OnChange unless an update batch is open.
    virtual void Changed();
    /// Raises OnChanging unless an update batch is open.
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

/// One item of a TCollection (a status panel, a list-view column, ...): it knows its collection, index and
/// unique ID.
class TCollectionItem : public TPersistent {
    FW_CLASS(TCollectionItem, TPersistent)
public:
    /// An item added to collection (null: in no collection).
    explicit TCollectionItem(TCollection* collection);
    ~TCollectionItem() override;
    TCollectionItem(const TCollectionItem&) = delete;
    TCollectionItem& operator=(const TCollectionItem&) = delete;

    /// The collection holding the item, or null.
    TCollection* Collection() const { return collection_; }
    /// Moves the item into another collection (null: takes it out).
    void SetCollection(TCollection* value);
    /// A number unique within the collection, kept when items move.
    int ID() const { return id_; }
    /// The item's position in its collection; -1 outside one.
    int Index() const;
    /// Moves the item to position value.
    void SetIndex(int value);
    /// The name shown for the item in editors and messages; the class name by default.
    virtual std::string DisplayName() const { return ClassName(); }
    /// The collection, for GetNamePath.
    TPersistent* GetOwner() override;
    /// The collection's path and the item's index, such as "StatusBar1.Panels[0]".
    std::string GetNamePath() override;

protected:
    /// Tells the collection this item changed (allItems: all of them did).
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection* collection_ = nullptr;
    int id_ = 0;
};

/// What happens to an item in TCollection::Notify.
enum TCollectionNotification {
    cnAdded,       ///< The item was added.
    cnExtracting,  ///< The item is being taken out without being freed.
    cnDeleting     ///< The item is being freed.
};

/// A list of items of one class, owned by the collection: status panels, list-view columns, ...
class TCollection : public TPersistent {
    FW_CLASS(TCollection, TPersistent)
public:
    /// The function that creates an item of the collection's class.
    using TItemFactory = TCollectionItem* (*)(TCollection*);
    /// The factory of an item class T.
    template <class T>
    static TItemFactory FactoryOf() {
        return [](TCollection* c) -> TCollectionItem* { return new T(c); };
    }
    /// A new collection of T items.
    template <class T>
    static TCollection* Create() {
        return new TCollection(T::StaticClass(), FactoryOf<T>());
    }
    /// A collection of itemClass items made by factory.
    TCollection(TClass itemClass, TItemFactory factory);
    ~TCollection() override;
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;

    /// The class of the items.
    TClass ItemClass() const { return itemClass_; }
    /// The number of items.
    int Count() const { return static_cast<int>(items_.size()); }
    TCollectionItem* Items(int index) const;  ///< EListError "List index out of bounds (%d)"
    /// The item at index (EListError when out of range).
    TCollectionItem* operator[](int index) const { return Items(index); }
    /// Adds a new item at the end and returns it.
    TCollectionItem* Add();
    /// Inserts a new item at index and returns it.
    TCollectionItem* Insert(int index);
    /// Frees the item at index.
    void Delete(int index);
    /// Frees every item.
    void Clear();
    /// The item with this ID, or null.
    TCollectionItem* FindItemID(int id) const;
    /// Starts a batch of changes: Update is called once, at the matching EndUpdate.
    void BeginUpdate();
    /// Ends a batch begun by BeginUpdate.
    void EndUpdate();
    /// How many BeginUpdate calls are open.
    int UpdateCount() const { return updateCount_; }
    /// Replaces the items with copies of the source collection's items (item Assign).
    void Assign(TPersistent* source) override;
    /// The persistent that owns the collection (for GetNamePath).
    TPersistent* GetOwner() override { return owner_; }
    /// Sets the owner.
    void SetOwner(TPersistent* owner) { owner_ = owner; }
    /// The owner's path and the property name, such as "StatusBar1.Panels".
    std::string GetNamePath() override;
    /// The name of the owner's property that holds the collection.
    std::string PropName() const { return propName_; }
    /// Sets the property name used by GetNamePath.
    void SetPropName(const std::string& name) { propName_ = name; }

protected:
    /// Called after item changed (null: several or all items did), when no update batch is open.
    virtual void Update(TCollectionItem* item) {}
    /// Called when an item is added, extracted or deleted.
    virtual void Notify(TCollectionItem* item, TCollectionNotification action) {}
    /// Reports a change of all items (Update(nullptr)) unless an update batch is open.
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
    /// A collection of itemClass items owned by owner.
    TOwnedCollection(TPersistent* owner, TClass itemClass, TItemFactory factory)
        : TCollection(itemClass, factory) {
        SetOwner(owner);
    }
};

}  // namespace fw
