/// @file
/// Form descriptions: the text format of forms and frames, read into live components and written
/// back.
///
/// @verbatim
///   object Form1: TForm1                   (also: inherited Name: TClass, inline Name: TClass)
///     Left = 10                             integers (decimal or $hex), floats (1.5, 2.0E3)
///     Caption = 'It''s'#13#10'done'         strings: quoted parts and #nnn code points
///     Font.Style = [fsBold, fsItalic]       sets; dotted paths reach sub-objects
///     Align = alClient                      enumerations, booleans, idents, component references
///     OnClick = Button1Click                events by method name (the form's published methods)
///     Items.Strings = ('a' 'b')             lists
///     Columns = < item Width = 5 end >      collections
///     Picture.Data = { 0A0B }               binary data (DefineBinaryProperty)
///     object Button1: TButton ... end       owned components, nested by parent
///   end
/// @endverbatim
///
/// Errors name the file and line: EParserError for bad text; EReadError (EClassNotFound for
/// unknown classes) for unknown properties, events and bad values.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/rtl/classes.h"
#include "framework/rtl/typinfo.h"

namespace fw {

struct TFormProperty;

/// One item of a collection value in a form description (`item ... end`).
struct TFormCollectionItem {
    /// The item's properties.
    std::vector<TFormProperty> props;
    /// The line of the item in the text, for error messages.
    int line = 0;
};

/// A property value in a form description, as parsed.
struct TFormValue {
    /// The kind of value: integer, float, string, identifier, set, list, collection or binary data.
    enum Kind {
        vaInt,         ///< An integer.
        vaFloat,       ///< A floating-point number.
        vaString,      ///< A string.
        vaIdent,       ///< An identifier (an enumeration value, boolean, component or method name).
        vaSet,         ///< A set of identifiers in brackets.
        vaList,        ///< A list of values in parentheses.
        vaCollection,  ///< A collection of items in angle brackets.
        vaBinary       ///< Binary data in braces.
    };
    /// What the value holds.
    Kind kind = vaInt;
    /// The integer value (vaInt).
    std::int64_t i = 0;
    /// The float value (vaFloat).
    double f = 0;
    std::string s;                 ///< string text, identifier, or binary bytes
    std::vector<std::string> set;  ///< set elements
    std::vector<TFormValue> list;  ///< list values
    /// The items (vaCollection).
    std::vector<TFormCollectionItem> items;
    /// The line of the value in the text, for error messages.
    int line = 0;
};

/// One `name = value` line of a form description.
struct TFormProperty {
    std::string name;  ///< dotted path
    /// The value assigned.
    TFormValue value;
    /// The line in the text, for error messages.
    int line = 0;
};

/// One `object`, `inherited` or `inline` block of a form description, with its properties and nested blocks.
struct TFormObject {
    /// How the block was opened: object (new component), inherited (from the ancestor's description) or
    /// inline (a frame).
    enum Kind {
        okObject,     ///< `object`: a new component.
        okInherited,  ///< `inherited`: a component that the ancestor's description made.
        okInline      ///< `inline`: a frame placed in the form.
    };
    /// The keyword that opened the block.
    Kind kind = okObject;
    /// The component's name (may be empty).
    std::string name;
    /// The component's class name.
    std::string className;
    /// The properties, in order.
    std::vector<TFormProperty> props;
    /// The nested blocks: the components owned by this one, nested by parent.
    std::vector<TFormObject> children;
    /// The line of the block in the text, for error messages.
    int line = 0;
};

/// Parses a form description. EParserError "<file>(<line>): <message>".
TFormObject ParseFormText(const std::string& text, const std::string& fileName = "form");
/// Prints a parsed description in the canonical layout (two-space indents).
std::string FormObjectToText(const TFormObject& object);

/// Reads descriptions into components (TFiler for DefineProperties).
class TReader : public TFiler {
    FW_CLASS(TReader, TFiler)
public:
    /// A reader whose errors name fileName.
    explicit TReader(std::string fileName = "form") : fileName_(std::move(fileName)) {}
    /// Applies the description to root (its properties, then its components, created with root
    /// as owner), resolves component references, then calls Loaded on every component read, in
    /// the order read (root first).
    void ReadRootComponent(TComponent* root, const TFormObject& description);

    void DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(const std::string& name, const TStreamProc& readData,
                              const TStreamProc& writeData, bool hasData) override;

    /// The kind of the next value, for DefineProperty read procedures.
    TFormValue::Kind NextValue() const;
    /// Reads a string value (DefineProperty read procedures).
    std::string ReadString();
    /// Reads an integer value.
    std::int64_t ReadInteger();
    /// Reads a float value (an integer is accepted).
    double ReadFloat();
    /// Reads a boolean value (True/False).
    bool ReadBoolean();
    /// Reads an identifier value.
    std::string ReadIdent();
    /// Enters a list value.
    void ReadListBegin();
    /// True when the current list has no more values.
    bool EndOfList() const;
    /// Leaves a list value.
    void ReadListEnd();

    /// The owner of the components being created.
    TComponent* Owner() const { return owner_; }
    /// The parent of the components being created.
    TComponent* Parent() const { return parent_; }
    /// Reads the properties and inner components of the component being read (the inherited
    /// ReadState); a second call does nothing.
    void ReadData(TComponent* instance);
    /// The file name used in error messages.
    const std::string& FileName() const { return fileName_; }

private:
    struct Fixup {
        TObject* instance;
        PPropInfo prop;
        std::string name;
        int line;
        std::string path;
        TComponent* scope;  ///< the owner of the components being read where the reference stood
    };
    /// The component a reference names: a plain name among the components of the reference's own
    /// scope (an inline frame's) and then of the root; "Owner.Name" inside the root, a component of
    /// the root (an inline frame) or a form found globally. Null when none.
    TComponent* ResolveReference(const Fixup& f) const;
    void ReadObjectBody(TComponent* component, const TFormObject& d, std::vector<TComponent*>& loaded);
    /// Hands the component its description through ReadState.
    void ReadComponentState(TComponent* component, const TFormObject& d, std::vector<TComponent*>& loaded);
    const TFormObject* current_ = nullptr;
    std::vector<TComponent*>* currentLoaded_ = nullptr;
    TComponent* ReadChild(TComponent* parent, const TFormObject& d, std::vector<TComponent*>& loaded);
    void ApplyProperty(TPersistent* instance, const TFormProperty& p, const std::string& ownerPath);
    void ApplyValue(TObject* target, PPropInfo prop, const TFormValue& v, const std::string& path);
    void ApplyCollection(TCollection* c, const TFormValue& v, const std::string& path);
    const TFormValue& NextItem();
    [[noreturn]] void Fail(int line, const std::string& message) const;

    std::string fileName_;
    TComponent* owner_ = nullptr;   ///< owner of components being created
    TComponent* parent_ = nullptr;  ///< parent of components being created
    std::vector<Fixup> fixups_;
    /// DefineProperties look-up state.
    std::string pendingName_;
    const TFormValue* pendingValue_ = nullptr;
    bool handled_ = false;
    bool consumedSingle_ = false;
    std::vector<std::pair<const std::vector<TFormValue>*, std::size_t>> lists_;
};

/// Writes components as descriptions (TFiler for DefineProperties).
class TWriter : public TFiler {
    FW_CLASS(TWriter, TFiler)
public:
    /// Writes root, its properties and the components it writes inside it (GetChildren) as a description.
    TFormObject WriteRootComponent(TComponent* root);

    void DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(const std::string& name, const TStreamProc& readData,
                              const TStreamProc& writeData, bool hasData) override;

    /// Writes a string value (DefineProperty write procedures).
    void WriteString(const std::string& s);
    /// Writes an integer value (DefineProperty write procedures).
    void WriteInteger(std::int64_t v);
    /// Writes a float value.
    void WriteFloat(double v);
    /// Writes a boolean value.
    void WriteBoolean(bool v);
    /// Writes an identifier value.
    void WriteIdent(const std::string& ident);
    /// Begins a list value.
    void WriteListBegin();
    /// Ends a list value.
    void WriteListEnd();

private:
    TFormObject WriteComponent(TComponent* component);
    void WriteProperties(TPersistent* instance, const std::string& prefix, std::vector<TFormProperty>& out,
                         int depth);
    void Push(TFormValue v);
    std::string ReferenceName(TComponent* c) const;

    std::vector<TFormProperty>* definedOut_ = nullptr;
    std::string definedPrefix_;
    std::vector<std::vector<TFormValue>> values_;
};

/// Reads a form description text into root (see TReader::ReadRootComponent).
void ReadComponentFromText(TComponent* root, const std::string& text, const std::string& fileName = "form");
/// root as description text.
std::string WriteComponentToText(TComponent* root);

/// Reads the compiled-in description named resName (RT_RCDATA) into instance; false when there
/// is no such resource.
bool ReadComponentRes(const std::string& resName, TComponent* instance);
/// Reads the descriptions of instance's class and of its ancestors below rootAncestor, the oldest
/// first (each under its class name). True when at least one was found.
bool InitInheritedComponent(TComponent* instance, TClass rootAncestor);

/// A look-up of a global component name (a form's name), for "Form.Component" references to
/// components of other forms.
using TFindGlobalComponent = TComponent* (*)(const std::string& name);
/// Adds a look-up that FindGlobalComponent asks (the forms of the screen register one).
void RegisterFindGlobalComponentProc(TFindGlobalComponent proc);
/// Removes a look-up added by RegisterFindGlobalComponentProc.
void UnregisterFindGlobalComponentProc(TFindGlobalComponent proc);
/// The component named by a global name (a form's name), asking the registered look-ups in turn; null when
/// none knows it.
TComponent* FindGlobalComponent(const std::string& name);

}  // namespace fw
