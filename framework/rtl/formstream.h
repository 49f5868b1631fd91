/// @file
/// Form descriptions: the text format of forms and frames, read into live components and written
/// back.
///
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

struct TFormCollectionItem {
    std::vector<TFormProperty> props;
    int line = 0;
};

struct TFormValue {
    enum Kind { vaInt, vaFloat, vaString, vaIdent, vaSet, vaList, vaCollection, vaBinary };
    Kind kind = vaInt;
    std::int64_t i = 0;
    double f = 0;
    std::string s;                 ///< string text, identifier, or binary bytes
    std::vector<std::string> set;  ///< set elements
    std::vector<TFormValue> list;  ///< list values
    std::vector<TFormCollectionItem> items;
    int line = 0;
};

struct TFormProperty {
    std::string name;  ///< dotted path
    TFormValue value;
    int line = 0;
};

struct TFormObject {
    enum Kind { okObject, okInherited, okInline };
    Kind kind = okObject;
    std::string name;
    std::string className;
    std::vector<TFormProperty> props;
    std::vector<TFormObject> children;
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
    explicit TReader(std::string fileName = "form") : fileName_(std::move(fileName)) {}
    /// Applies the description to root (its properties, then its components, created with root
    /// as owner), resolves component references, then calls Loaded on every component read, in
    /// the order read (root first).
    void ReadRootComponent(TComponent* root, const TFormObject& description);

    void DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(const std::string& name, const TStreamProc& readData,
                              const TStreamProc& writeData, bool hasData) override;

    /// Value access for DefineProperty read procedures.
    TFormValue::Kind NextValue() const;
    std::string ReadString();
    std::int64_t ReadInteger();
    double ReadFloat();
    bool ReadBoolean();
    std::string ReadIdent();
    void ReadListBegin();
    bool EndOfList() const;
    void ReadListEnd();

    TComponent* Owner() const { return owner_; }
    TComponent* Parent() const { return parent_; }
    /// Reads the properties and inner components of the component being read (the inherited
    /// ReadState); a second call does nothing.
    void ReadData(TComponent* instance);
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
    TFormObject WriteRootComponent(TComponent* root);

    void DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc& writeData,
                        bool hasData) override;
    void DefineBinaryProperty(const std::string& name, const TStreamProc& readData,
                              const TStreamProc& writeData, bool hasData) override;

    /// Value output for DefineProperty write procedures.
    void WriteString(const std::string& s);
    void WriteInteger(std::int64_t v);
    void WriteFloat(double v);
    void WriteBoolean(bool v);
    void WriteIdent(const std::string& ident);
    void WriteListBegin();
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

/// Whole-text helpers.
void ReadComponentFromText(TComponent* root, const std::string& text, const std::string& fileName = "form");
std::string WriteComponentToText(TComponent* root);

/// Reads the compiled-in description named resName (RT_RCDATA) into instance; false when there
/// is no such resource.
bool ReadComponentRes(const std::string& resName, TComponent* instance);
/// Reads the descriptions of instance's class and of its ancestors below rootAncestor, the oldest
/// first (each under its class name). True when at least one was found.
bool InitInheritedComponent(TComponent* instance, TClass rootAncestor);

/// Resolution of "Form.Component" references to components of other forms.
using TFindGlobalComponent = TComponent* (*)(const std::string& name);
void RegisterFindGlobalComponentProc(TFindGlobalComponent proc);
void UnregisterFindGlobalComponentProc(TFindGlobalComponent proc);
TComponent* FindGlobalComponent(const std::string& name);

}  // namespace fw
