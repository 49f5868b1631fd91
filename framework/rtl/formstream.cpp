/*
 * Converts component trees to and from a textual form description. Reading runs from characters to
 * tokens, to a tree of TFormObject values, and from there to live components; writing builds the
 * same kind of tree from the components and prints it. The tree is the meeting point: the parser
 * and printer know nothing of components, while TReader and TWriter do not touch the text.
 * Published properties go through property information, and whatever an object describes itself
 * goes through DefineProperties, which serves both directions. References between components are
 * queued while the tree is read and set once all its components exist. At the end, helpers load
 * descriptions from program resources, ancestor class first.
 */
#include "framework/rtl/formstream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "framework/rtl/scope_guard.h"
#include "platform/sys/resources.h"

namespace fw {
namespace {

// Bounds recursion in the parser, where exceeding it is an error, and in TWriter::WriteProperties,
// where deeper levels are left out.
constexpr int kMaxDepth = 128;

// ---------------------------------------------------------------------------------------------
// Tokenizer

struct Token {
    enum Kind { End, Ident, Int, Float, String, Char, Binary };
    // End is the default kind, so Next can return an untouched token when the input runs out.
    Kind kind = End;
    std::string text;  // identifier, string value, punctuation character, binary bytes
    // Holds the value of an Int token; f below does the same for Float. For other kinds both stay
    // zero.
    std::int64_t i = 0;
    double f = 0;
    int line = 1;
};

// Cuts the text into tokens on demand, one per call of Next. It keeps a reference to the text, so
// the string must outlive the lexer, and it counts lines as it goes so that errors can name one.
class Lexer {
public:
    Lexer(const std::string& text, const std::string& file) : s_(text), file_(file) {}

    [[noreturn]] void Error(int line, const std::string& msg) const {
        throw EParserError(Format("%s(%d): %s", {file_, line, msg}));
    }

    // Picks the token type from its first character. Dots are taken as part of an identifier, so
    // Font.Size arrives as one Ident token and ApplyProperty splits it later.
    Token Next() {
        SkipBlanks();
        Token t;
        t.line = line_;
        if (p_ >= s_.size()) return t;
        char c = s_[p_];
        if (IsAlpha(c)) {
            std::size_t st = p_;
            while (p_ < s_.size() && (IsAlpha(s_[p_]) || IsDigit(s_[p_]) || s_[p_] == '.')) ++p_;
            t.kind = Token::Ident;
            t.text = s_.substr(st, p_ - st);
            return t;
        }
        // A sign belongs to a number when a digit or '$' follows directly. A lone '+' falls
        // through to the punctuation below, and a lone '-' ends up as an invalid character.
        if (IsDigit(c) ||
            ((c == '-' || c == '+') && p_ + 1 < s_.size() && (IsDigit(s_[p_ + 1]) || s_[p_ + 1] == '$'))) {
            return Number(t);
        }
        if (c == '$') return Number(t);
        if (c == '\'' || c == '#') return StringToken(t);
        if (c == '{') {
            ++p_;
            t.kind = Token::Binary;
            // Holds the first hex digit of a byte until its partner arrives, or -1 when none is
            // waiting. Blanks and line breaks may even split a pair: "4 A" gives nib 4, then 4 *
            // 16 + 10 = 74.
            int nib = -1;
            while (true) {
                if (p_ >= s_.size()) Error(t.line, "Unterminated binary value");
                char h = s_[p_++];
                if (h == '}') break;
                if (h == '\n') {
                    ++line_;
                    continue;
                }
                if (h == ' ' || h == '\t' || h == '\r') continue;
                int v = HexValue(h);
                if (v < 0) Error(line_, "Invalid binary value");
                if (nib < 0) {
                    nib = v;
                } else {
                    t.text += static_cast<char>(nib * 16 + v);
                    nib = -1;
                }
            }
            // An odd number of digits leaves half a byte over, which is refused instead of being
            // padded.
            if (nib >= 0) Error(t.line, "Invalid binary value");
            return t;
        }
        ++p_;
        t.kind = Token::Char;
        t.text = std::string(1, c);
        // The accepted punctuation is listed here; a new symbol in the grammar has to be added to
        // this string. Unprintable bytes are reported by their number, for example #7.
        if (std::string("=:[](),<>+").find(c) == std::string::npos)
            Error(t.line, Format("Invalid character %s",
                                 {c >= 32 && c < 127 ? std::string(1, c)
                                                     : "#" + std::to_string(static_cast<unsigned char>(c))}));
        return t;
    }

private:
    static bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    // Returns -1 for anything that is not a hex digit, and callers use that as their stop
    // condition.
    static int HexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Skips blanks, line breaks and '//' comments. A comment is skipped up to its line break but
    // not past it, so the '\n' branch counts that line on the next round.
    void SkipBlanks() {
        while (p_ < s_.size()) {
            char c = s_[p_];
            if (c == '\n') {
                ++line_;
                ++p_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++p_;
            } else if (c == '/' && p_ + 1 < s_.size() && s_[p_ + 1] == '/') {
                while (p_ < s_.size() && s_[p_] != '\n') ++p_;
            } else {
                break;
            }
        }
    }

    // Reads a decimal or '$' hex number starting at p_, which Next guarantees is a digit, a '$',
    // or a sign followed by one of them.
    Token Number(Token& t) {
        std::size_t st = p_;
        bool neg = false;
        if (s_[p_] == '-' || s_[p_] == '+') {
            neg = s_[p_] == '-';
            ++p_;
        }
        if (p_ < s_.size() && s_[p_] == '$') {
            ++p_;
            std::uint64_t v = 0;
            int n = 0;
            while (p_ < s_.size() && HexValue(s_[p_]) >= 0) {
                // Sixteen hex digits fill 64 bits exactly, so stopping at the seventeenth keeps v
                // from losing its high digits.
                if (++n > 16) Error(t.line, "Number too large");
                v = v * 16 + static_cast<std::uint64_t>(HexValue(s_[p_++]));
            }
            if (n == 0) Error(t.line, "Invalid number");
            t.kind = Token::Int;
            // Negation is done on the unsigned value, where wrapping is well defined. -$10 becomes
            // -16, and $FFFFFFFFFFFFFFFF becomes -1.
            t.i = static_cast<std::int64_t>(neg ? 0 - v : v);
            return t;
        }
        while (p_ < s_.size() && IsDigit(s_[p_])) ++p_;
        bool isFloat = false;
        // The dot is taken as a decimal point when a digit follows it; otherwise the number ends
        // before the dot.
        if (p_ < s_.size() && s_[p_] == '.' && p_ + 1 < s_.size() && IsDigit(s_[p_ + 1])) {
            isFloat = true;
            ++p_;
            while (p_ < s_.size() && IsDigit(s_[p_])) ++p_;
        }
        if (p_ < s_.size() && (s_[p_] == 'e' || s_[p_] == 'E')) {
            // An 'e' counts as an exponent when digits follow, with or without a sign. If not, the
            // position goes back to the 'e': "1end" gives the integer 1 and then the identifier
            // end.
            std::size_t save = p_++;
            if (p_ < s_.size() && (s_[p_] == '+' || s_[p_] == '-')) ++p_;
            if (p_ < s_.size() && IsDigit(s_[p_])) {
                isFloat = true;
                while (p_ < s_.size() && IsDigit(s_[p_])) ++p_;
            } else {
                p_ = save;
            }
        }
        std::string text = s_.substr(st, p_ - st);
        if (isFloat) {
            double d;
            if (!TextToFloat(text, d)) Error(t.line, Format("Invalid number %s", {text}));
            t.kind = Token::Float;
            t.f = d;
        } else {
            std::int64_t v;
            if (!TryStrToInt64(text, v)) Error(t.line, Format("Invalid number %s", {text}));
            t.kind = Token::Int;
            t.i = v;
        }
        return t;
    }

    static void AppendCodePoint(std::string& out, std::uint32_t cp) {
        out += CodePointsToUtf8(std::u32string(1, static_cast<char32_t>(cp)));
    }

    // Quoted parts and #nnn codes, joined; '+' between string parts continues the value.
    Token StringToken(Token& t) {
        t.kind = Token::String;
        // First half of a surrogate pair written as two # codes, kept until the second half
        // arrives; 0 means none is waiting.
        std::uint32_t highSurrogate = 0;
        while (true) {
            if (p_ < s_.size() && s_[p_] == '\'') {
                ++p_;
                while (true) {
                    // A quoted part cannot run over a line break; longer text is written in
                    // several parts joined with '+'.
                    if (p_ >= s_.size() || s_[p_] == '\n') Error(t.line, "Unterminated string");
                    if (s_[p_] == '\'') {
                        // Two quotes in a row stand for one quote in the value: 'it''s' yields
                        // it's.
                        if (p_ + 1 < s_.size() && s_[p_ + 1] == '\'') {
                            t.text += '\'';
                            p_ += 2;
                            continue;
                        }
                        ++p_;
                        break;
                    }
                    t.text += s_[p_++];
                }
            } else if (p_ < s_.size() && s_[p_] == '#') {
                ++p_;
                std::uint32_t v = 0;
                int n = 0;
                bool hex = p_ < s_.size() && s_[p_] == '$';
                if (hex) ++p_;
                while (p_ < s_.size() && (hex ? HexValue(s_[p_]) >= 0 : IsDigit(s_[p_]))) {
                    v = v * (hex ? 16u : 10u) +
                        static_cast<std::uint32_t>(hex ? HexValue(s_[p_]) : s_[p_] - '0');
                    ++p_;
                    // Checking after every digit keeps v small enough that the next multiplication
                    // cannot overflow 32 bits, even with leading zeros allowed up to eight digits.
                    if (++n > 8 || v > 0x10FFFF) Error(t.line, "Invalid character code");
                }
                if (n == 0) Error(t.line, "Invalid character code");
                if (v >= 0xD800 && v <= 0xDBFF) {
                    highSurrogate = v;
                    continue;
                }
                if (v >= 0xDC00 && v <= 0xDFFF && highSurrogate) {
                    // Joins the two halves into one code point before encoding. For #55357#56832,
                    // the halves are 0xD83D and 0xDE00, so 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600.
                    v = 0x10000 + ((highSurrogate - 0xD800) << 10) + (v - 0xDC00);
                } else if (v >= 0xD800 && v <= 0xDFFF) {
                    Error(t.line, "Invalid character code");
                }
                highSurrogate = 0;
                AppendCodePoint(t.text, v);
                continue;
            } else {
                // A '+' followed by another string part continues the text.
                std::size_t save = p_;
                // The line number is rewound together with the position, because Next will skip
                // the same blanks again and would otherwise count their line breaks twice. Without
                // a '+', a following string stays a separate token, which is how the elements of
                // ('a' 'b') are kept apart.
                int saveLine = line_;
                SkipBlanks();
                if (p_ < s_.size() && s_[p_] == '+') {
                    ++p_;
                    SkipBlanks();
                    if (p_ < s_.size() && (s_[p_] == '\'' || s_[p_] == '#')) continue;
                }
                p_ = save;
                line_ = saveLine;
                break;
            }
        }
        if (highSurrogate) Error(t.line, "Invalid character code");
        return t;
    }

    const std::string& s_;
    std::string file_;
    std::size_t p_ = 0;
    int line_ = 1;
};

// ---------------------------------------------------------------------------------------------
// Parser

class Parser {
public:
    // Loads the first token, so the parse methods can rely on tok_ being the current, not yet
    // consumed token. An error in that first token is therefore thrown from the constructor.
    Parser(const std::string& text, const std::string& file) : lex_(text, file) { Advance(); }

    // Expects exactly one object in the text; any token after its end is an error.
    TFormObject ParseRoot() {
        TFormObject o = ParseObject(0);
        if (tok_.kind != Token::End) lex_.Error(tok_.line, "End of file expected");
        return o;
    }

private:
    void Advance() { tok_ = lex_.Next(); }
    // Keywords are plain identifiers compared without regard to case, so whether a word such as
    // end acts as a keyword depends on where it is tested.
    bool IsIdent(const char* word) const { return tok_.kind == Token::Ident && SameText(tok_.text, word); }
    bool IsChar(char c) const { return tok_.kind == Token::Char && tok_.text[0] == c; }
    void ExpectChar(char c) {
        if (!IsChar(c)) lex_.Error(tok_.line, Format("'%s' expected", {std::string(1, c)}));
        Advance();
    }
    std::string ExpectIdent() {
        if (tok_.kind != Token::Ident) lex_.Error(tok_.line, "Identifier expected");
        std::string s = tok_.text;
        Advance();
        return s;
    }

    // Parses one object from its keyword to its matching end, recursing for children. The tree
    // keeps properties and children in two separate lists, each in text order, so how they were
    // interleaved in the text is not preserved.
    TFormObject ParseObject(int depth) {
        if (depth > kMaxDepth) lex_.Error(tok_.line, "Objects nested too deeply");
        TFormObject o;
        o.line = tok_.line;
        if (IsIdent("object"))
            o.kind = TFormObject::okObject;
        else if (IsIdent("inherited"))
            o.kind = TFormObject::okInherited;
        else if (IsIdent("inline"))
            o.kind = TFormObject::okInline;
        else
            lex_.Error(tok_.line, "'object' expected");
        Advance();
        // The first identifier may be a name or a class; the colon after it decides. "Button1:
        // TButton" fills both fields, while "TButton" alone gives an unnamed object.
        std::string first = ExpectIdent();
        if (IsChar(':')) {
            Advance();
            o.name = first;
            o.className = ExpectIdent();
        } else {
            o.className = first;
        }
        if (IsChar('[')) {  // creation order index: accepted and not used
            Advance();
            if (tok_.kind != Token::Int) lex_.Error(tok_.line, "Integer expected");
            Advance();
            ExpectChar(']');
        }
        // The lexer lets dots into identifiers for property paths, so object and class names need
        // a check of their own.
        if (!IsValidIdent(o.className) || (!o.name.empty() && !IsValidIdent(o.name)))
            lex_.Error(o.line, "Invalid name");
        while (true) {
            if (tok_.kind == Token::End) lex_.Error(tok_.line, "'end' expected");
            if (IsIdent("end")) {
                Advance();
                break;
            }
            if (IsIdent("object") || IsIdent("inherited") || IsIdent("inline")) {
                o.children.push_back(ParseObject(depth + 1));
                continue;
            }
            o.props.push_back(ParseProperty(depth));
        }
        return o;
    }

    TFormProperty ParseProperty(int depth) {
        TFormProperty p;
        p.line = tok_.line;
        p.name = ExpectIdent();
        ExpectChar('=');
        // Value depth carries on from the object's depth, so nested objects, lists and collections
        // all count against the same kMaxDepth.
        p.value = ParseValue(depth + 1);
        return p;
    }

    // Parses one value and leaves tok_ on the token after it. Single-token values return from the
    // switch; a punctuation token goes on to the bracketed forms below.
    TFormValue ParseValue(int depth) {
        if (depth > kMaxDepth) lex_.Error(tok_.line, "Values nested too deeply");
        TFormValue v;
        v.line = tok_.line;
        switch (tok_.kind) {
            case Token::Int:
                v.kind = TFormValue::vaInt;
                v.i = tok_.i;
                Advance();
                return v;
            case Token::Float:
                v.kind = TFormValue::vaFloat;
                v.f = tok_.f;
                Advance();
                return v;
            case Token::String:
                v.kind = TFormValue::vaString;
                v.s = tok_.text;
                Advance();
                return v;
            case Token::Ident:
                // Refusing these words reports a missing value at the right place. Otherwise
                // "Caption =" followed by end would swallow the end of the object.
                if (IsIdent("end") || IsIdent("object") || IsIdent("inherited") || IsIdent("inline"))
                    lex_.Error(tok_.line, "Property value expected");
                v.kind = TFormValue::vaIdent;
                v.s = tok_.text;
                Advance();
                return v;
            case Token::Binary:
                v.kind = TFormValue::vaBinary;
                v.s = tok_.text;
                Advance();
                return v;
            case Token::Char:
                break;
            case Token::End:
                lex_.Error(tok_.line, "Property value expected");
        }
        if (IsChar('[')) {
            v.kind = TFormValue::vaSet;
            Advance();
            while (!IsChar(']')) {
                if (tok_.kind == Token::Ident)
                    v.set.push_back(tok_.text);
                else if (tok_.kind == Token::Int)
                    v.set.push_back(std::to_string(tok_.i));
                else
                    lex_.Error(tok_.line, "Set element expected");
                Advance();
                if (IsChar(',')) {
                    Advance();
                    // A comma promises another element, so [a, ] is refused, while the empty set
                    // [] passes because the loop does not start.
                    if (IsChar(']')) lex_.Error(tok_.line, "Set element expected");
                } else if (!IsChar(']')) {
                    lex_.Error(tok_.line, "']' expected");
                }
            }
            Advance();
            return v;
        }
        if (IsChar('(')) {
            v.kind = TFormValue::vaList;
            Advance();
            // List elements are separated by blanks alone; a comma here would reach ParseValue and
            // be rejected as a value.
            while (!IsChar(')')) {
                if (tok_.kind == Token::End) lex_.Error(tok_.line, "')' expected");
                v.list.push_back(ParseValue(depth + 1));
            }
            Advance();
            return v;
        }
        if (IsChar('<')) {
            v.kind = TFormValue::vaCollection;
            Advance();
            while (!IsChar('>')) {
                if (!IsIdent("item")) lex_.Error(tok_.line, "'item' expected");
                TFormCollectionItem item;
                item.line = tok_.line;
                Advance();
                // An item may carry an index in brackets; it is checked for form and dropped, so
                // items keep their text order.
                if (IsChar('[')) {
                    Advance();
                    if (tok_.kind != Token::Int) lex_.Error(tok_.line, "Integer expected");
                    Advance();
                    ExpectChar(']');
                }
                while (!IsIdent("end")) {
                    if (tok_.kind == Token::End) lex_.Error(tok_.line, "'end' expected");
                    item.props.push_back(ParseProperty(depth + 1));
                }
                Advance();
                v.items.push_back(std::move(item));
            }
            Advance();
            return v;
        }
        lex_.Error(tok_.line, "Property value expected");
    }

    Lexer lex_;
    Token tok_;
};

// ---------------------------------------------------------------------------------------------
// Printer

std::string QuoteFormString(const std::string& s) {
    // The loop below would produce nothing at all for an empty string, and a property needs a
    // value after its '='.
    if (s.empty()) return "''";
    std::string out;
    bool inQuote = false;
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 32 || c == 127) {
            if (inQuote) {
                out += '\'';
                inQuote = false;
            }
            out += "#" + std::to_string(c);
            ++i;
            continue;
        }
        if (!inQuote) {
            out += '\'';
            inQuote = true;
        }
        if (c == '\'') out += '\'';
        out += static_cast<char>(c);
        ++i;
    }
    if (inQuote) out += '\'';
    return out;
}

// Tries 15 significant digits, which keeps 0.1 readable, and checks that the text reads back to
// the same double. If not, it uses 17 digits, which is enough to identify any finite double.
std::string FloatText(double v) {
    std::string t = FloatToStrF(v, ffGeneral, 15, 0);
    double back = 0;
    if (!TextToFloat(t, back) || back != v) t = FloatToStrF(v, ffGeneral, 17, 0);
    // Without a dot or exponent the lexer would return an Int token, so 3 is written as 3.0 to
    // stay a float.
    if (t.find_first_of(".EN") == std::string::npos) t += ".0";
    return t;
}

// Declared ahead because PrintValue and PrintProps call each other for collection items.
void PrintProps(const std::vector<TFormProperty>& props, int indent, std::string& out);

// Appends the value starting on the current line. indent is the level of the property that holds
// it, two spaces a level, and nested lines are placed relative to that; the caller adds the final
// line break.
void PrintValue(const TFormValue& v, int indent, std::string& out) {
    std::string pad(static_cast<std::size_t>(indent) * 2, ' ');
    switch (v.kind) {
        case TFormValue::vaInt:
            out += std::to_string(v.i);
            break;
        case TFormValue::vaFloat:
            out += FloatText(v.f);
            break;
        case TFormValue::vaString:
            out += QuoteFormString(v.s);
            break;
        case TFormValue::vaIdent:
            out += v.s;
            break;
        case TFormValue::vaSet: {
            out += '[';
            for (std::size_t i = 0; i < v.set.size(); ++i) {
                if (i) out += ", ";
                out += v.set[i];
            }
            out += ']';
            break;
        }
        case TFormValue::vaList: {
            if (v.list.empty()) {
                out += "()";
                break;
            }
            out += "(";
            for (const auto& item : v.list) {
                out += "\n" + pad + "  ";
                PrintValue(item, indent + 1, out);
            }
            out += ")";
            break;
        }
        case TFormValue::vaCollection: {
            if (v.items.empty()) {
                out += "<>";
                break;
            }
            out += "<";
            for (std::size_t i = 0; i < v.items.size(); ++i) {
                out += "\n" + pad + "  item\n";
                // Items sit one level in from the property and their own properties two levels in.
                // For a property at level 1, that is four spaces before item and six before its
                // properties.
                PrintProps(v.items[i].props, indent + 2, out);
                out += pad + "  end";
            }
            out += ">";
            break;
        }
        case TFormValue::vaBinary: {
            static const char* hex = "0123456789ABCDEF";
            out += "{";
            for (std::size_t i = 0; i < v.s.size(); ++i) {
                // Starts a new line every 32 bytes, or 64 hex digits. The lexer skips these
                // breaks; an empty value prints as {}.
                if (i % 32 == 0) out += "\n" + pad + "  ";
                auto b = static_cast<unsigned char>(v.s[i]);
                out += hex[b >> 4];
                out += hex[b & 15];
            }
            out += "}";
            break;
        }
    }
}

void PrintProps(const std::vector<TFormProperty>& props, int indent, std::string& out) {
    std::string pad(static_cast<std::size_t>(indent) * 2, ' ');
    for (const auto& p : props) {
        out += pad + p.name + " = ";
        PrintValue(p.value, indent, out);
        out += "\n";
    }
}

// Prints the header in the shape ParseObject expects, leaving out the name and colon for an
// unnamed object. Properties come before children, the same order in which TReader applies them.
void PrintObject(const TFormObject& o, int indent, std::string& out) {
    std::string pad(static_cast<std::size_t>(indent) * 2, ' ');
    const char* kw = o.kind == TFormObject::okInherited ? "inherited"
                     : o.kind == TFormObject::okInline  ? "inline"
                                                        : "object";
    out += pad + kw + " ";
    if (!o.name.empty()) out += o.name + ": ";
    out += o.className + "\n";
    PrintProps(o.props, indent + 1, out);
    for (const auto& c : o.children) PrintObject(c, indent + 1, out);
    out += pad + "end\n";
}

// ---------------------------------------------------------------------------------------------
// Global component look-up

std::mutex gFindMutex;
// Look-up callbacks in order of registration, guarded by gFindMutex.
std::vector<TFindGlobalComponent> gFindProcs;

}  // namespace

// Throws EParserError, with file name and line, for text that does not fit the grammar. fileName
// serves just for those messages; no file is opened.
TFormObject ParseFormText(const std::string& text, const std::string& fileName) {
    Parser p(text, fileName);
    return p.ParseRoot();
}

std::string FormObjectToText(const TFormObject& object) {
    std::string out;
    PrintObject(object, 0, out);
    return out;
}

void RegisterFindGlobalComponentProc(TFindGlobalComponent proc) {
    std::lock_guard lock(gFindMutex);
    gFindProcs.push_back(proc);
}

// Removes all entries equal to proc, so a callback registered twice is gone after one call. An
// unknown callback changes nothing.
void UnregisterFindGlobalComponentProc(TFindGlobalComponent proc) {
    std::lock_guard lock(gFindMutex);
    gFindProcs.erase(std::remove(gFindProcs.begin(), gFindProcs.end(), proc), gFindProcs.end());
}

// Asks the callbacks from the newest to the oldest and returns the first hit, or null.
TComponent* FindGlobalComponent(const std::string& name) {
    std::vector<TFindGlobalComponent> procs;
    {
        std::lock_guard lock(gFindMutex);
        // The list is copied so that callbacks run without the lock; one that registers or
        // unregisters would otherwise deadlock on the mutex. In return, a callback removed
        // meanwhile by another thread may still be called from the copy.
        procs = gFindProcs;
    }
    for (auto it = procs.rbegin(); it != procs.rend(); ++it)
        if (TComponent* c = (*it)(name)) return c;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TReader

void TReader::Fail(int line, const std::string& message) const {
    throw EReadError(Format("%s(%d): %s", {fileName_, line, message}));
}

// Reads a whole description into an existing root. The order matters: create the components and
// set their properties, then set the queued references, then clear the reading state everywhere,
// and finally call Loaded.
void TReader::ReadRootComponent(TComponent* root, const TFormObject& d) {
    root_ = root;
    owner_ = root;
    parent_ = root;
    fixups_.clear();
    // The description may name the root's class or one of its ancestors. That lets
    // InitInheritedComponent apply an ancestor's description to an instance of a derived class.
    if (!root->InheritsFrom(d.className))
        Fail(d.line,
             Format("The description of %s cannot be read into a %s", {d.className, root->ClassName()}));
    // Collects the root and each component as it is reached, parents before their children. It
    // drives the clean-up on failure and the order of the Loaded calls.
    std::vector<TComponent*> loaded;
    try {
        if (!d.name.empty() && root->Name() != d.name) root->SetName(d.name);
        loaded.push_back(root);
        root->SetLoadingState(true);
        root->SetReadingState(true);
        ReadComponentState(root, d, loaded);
        // Component references, now that every component exists.
        for (const auto& f : fixups_) {
            TComponent* target = ResolveReference(f);
            if (!target) Fail(f.line, Format("Error reading %s: component %s not found", {f.path, f.name}));
            try {
                SetObjectProp(f.instance, f.prop, target);
            } catch (const Exception& e) {
                Fail(f.line, Format("Error reading %s: %s", {f.path, e.Message()}));
            }
        }
    } catch (...) {
        // On failure, both states are taken back from every component reached so far and Loaded is
        // not called. Components already created are not deleted here; they stay with the owner
        // they were given.
        for (TComponent* c : loaded) {
            c->SetReadingState(false);
            c->SetLoadingState(false);
        }
        throw;
    }
    // Two separate loops, so that when the first Loaded runs, no component in the list is still in
    // the reading state.
    for (TComponent* c : loaded) c->SetReadingState(false);
    for (TComponent* c : loaded) c->Loaded();
}

// Finds the component a reference names, or null. A plain name is looked up in the owner that was
// current when the property was read, then in the root, so a reference inside a frame prefers the
// frame's own component over one of the same name on the form.
TComponent* TReader::ResolveReference(const Fixup& f) const {
    auto within = [](TComponent* scope, const std::string& name) -> TComponent* {
        if (!scope) return nullptr;
        // The scope itself counts as a match, since FindComponent looks among the components a
        // scope owns.
        if (SameText(name, scope->Name())) return scope;
        return scope->FindComponent(name);
    };
    auto dot = f.name.find('.');
    if (dot == std::string::npos) {
        if (TComponent* c = within(f.scope, f.name)) return c;
        return within(root_, f.name);
    }
    // Splits at the first dot: DataModule1.Query1 looks for DataModule1 in the root, then through
    // the global callbacks, and then for Query1 inside it.
    std::string first = f.name.substr(0, dot), rest = f.name.substr(dot + 1);
    TComponent* holder = within(root_, first);
    if (!holder) holder = FindGlobalComponent(first);
    return holder ? holder->FindComponent(rest) : nullptr;
}

// Applies the component's own properties first, then reads its children with parent_ and owner_
// switched to what the component prescribes. Because owner_ changes after the properties,
// references in an inline frame's own properties still resolve in the surrounding scope.
void TReader::ReadObjectBody(TComponent* component, const TFormObject& d, std::vector<TComponent*>& loaded) {
    std::string path = component->Name().empty() ? component->ClassName() : component->Name();
    for (const auto& p : d.props) ApplyProperty(component, p, path);
    TComponent* savedParent = parent_;
    TComponent* savedOwner = owner_;
    parent_ = component->GetChildParent();
    if (component->HasState(csInline) || component->GetChildOwner())
        owner_ = component->GetChildOwner() ? component->GetChildOwner() : component;
    try {
        for (const auto& c : d.children) ReadChild(component, c, loaded);
    } catch (...) {
        parent_ = savedParent;
        owner_ = savedOwner;
        throw;
    }
    parent_ = savedParent;
    owner_ = savedOwner;
}

// Finds or creates the component for one child description, gives it its parent and reads its
// content. An inherited child must already exist under the current owner; a named inline child is
// reused if present and created if not; a plain object is created.
TComponent* TReader::ReadChild(TComponent* parent, const TFormObject& d, std::vector<TComponent*>& loaded) {
    TComponent* comp = nullptr;
    if (d.kind != TFormObject::okObject && !d.name.empty()) {
        comp = owner_->FindComponent(d.name);
        if (comp && !comp->InheritsFrom(d.className))
            Fail(d.line, Format("Component %s is a %s, not a %s", {d.name, comp->ClassName(), d.className}));
        if (!comp && d.kind == TFormObject::okInherited)
            Fail(d.line, Format("Ancestor for '%s' not found", {d.name}));
    }
    if (!comp) {
        TClass cls = GetClass(d.className);
        if (!cls)
            throw EClassNotFound(Format("%s(%d): Class %s not found", {fileName_, d.line, d.className}));
        if (!cls->Creator()) Fail(d.line, Format("Class %s cannot be created", {d.className}));
        // The new component gets owner_ as its owner. From then on, a failure further down leaves
        // it there, and the explicit delete is needed just for the cases where it never becomes a
        // usable child.
        TObject* made = cls->Creator()(owner_);
        comp = dynamic_cast<TComponent*>(made);
        if (!comp) {
            delete made;
            Fail(d.line, Format("Class %s is not a component", {d.className}));
        }
        try {
            // The inline state is set ahead of the name and of any content, because ReadObjectBody
            // tests csInline to decide who owns the children.
            if (d.kind == TFormObject::okInline) comp->SetInline(true);
            if (!d.name.empty()) comp->SetName(d.name);
        } catch (const Exception& e) {
            delete comp;
            Fail(d.line, e.Message());
        }
    }
    // Entered in the list before the parent is set, so that if SetParentComponent throws,
    // ReadRootComponent still clears this component's states.
    loaded.push_back(comp);
    comp->SetLoadingState(true);
    comp->SetReadingState(true);
    try {
        comp->SetParentComponent(parent_);
    } catch (const Exception& e) {
        Fail(d.line, Format("Error reading %s: %s", {d.name, e.Message()}));
    }
    ReadComponentState(comp, d, loaded);
    return comp;
}

// Hands the description to the component's ReadState, which takes the reader as its sole argument;
// the description and the list therefore travel in members. Children come back through here
// recursively, so the previous values are saved and put back on each way out.
void TReader::ReadComponentState(TComponent* component, const TFormObject& d,
                                 std::vector<TComponent*>& loaded) {
    const TFormObject* savedDesc = current_;
    std::vector<TComponent*>* savedLoaded = currentLoaded_;
    current_ = &d;
    currentLoaded_ = &loaded;
    try {
        component->ReadState(this);
    } catch (...) {
        current_ = savedDesc;
        currentLoaded_ = savedLoaded;
        throw;
    }
    current_ = savedDesc;
    currentLoaded_ = savedLoaded;
}

// Called back from ReadState to do the actual reading. A component whose ReadState does not get
// here receives neither properties nor children.
void TReader::ReadData(TComponent* instance) {
    if (!current_ || !currentLoaded_) return;
    const TFormObject* d = current_;
    // d keeps the description for this call; with current_ cleared, a second ReadData for the same
    // component returns at once instead of creating its children again.
    current_ = nullptr;  // once per component
    ReadObjectBody(instance, *d, *currentLoaded_);
}

void TComponent::ReadState(TReader* reader) {
    reader->ReadData(this);
}

// Sets one property by its possibly dotted name. For Font.Size, the loop moves target to the Font
// object and leaves Size in rest. ownerPath is used for error messages alone.
void TReader::ApplyProperty(TPersistent* instance, const TFormProperty& p, const std::string& ownerPath) {
    std::string path = ownerPath + "." + p.name;
    TPersistent* target = instance;
    std::string rest = p.name;
    // Walk dotted sub-object paths.
    while (true) {
        auto dot = rest.find('.');
        if (dot == std::string::npos) break;
        std::string seg = rest.substr(0, dot);
        PPropInfo pi = GetPropInfo(target, seg);
        if (!pi) Fail(p.line, Format("Error reading %s: property %s does not exist", {path, seg}));
        if (pi->Kind != tkClass) Fail(p.line, Format("Error reading %s: %s is not an object", {path, seg}));
        TObject* sub = pi->GetObj(target);
        // An unassigned sub-object gives null from the cast as well, so this one test covers both
        // a missing object and one that is not a TPersistent.
        auto* subp = dynamic_cast<TPersistent*>(sub);
        if (!subp) Fail(p.line, Format("Error reading %s: %s is not assigned", {path, seg}));
        target = subp;
        rest = rest.substr(dot + 1);
    }
    PPropInfo pi = GetPropInfo(target, rest);
    if (!pi) {
        // No published property has this name, so the object may define it itself. Name and value
        // are parked in members, and DefineProperties then offers its names one by one to
        // DefineProperty or DefineBinaryProperty, which act on the one that matches and set
        // handled_.
        pendingName_ = rest;
        pendingValue_ = &p.value;
        handled_ = false;
        consumedSingle_ = false;
        lists_.clear();
        try {
            target->DefineProperties(this);
        } catch (const EReadError&) {
            // With an empty pending name, the Define methods ignore any later offer, so it is
            // cleared on each way out.
            pendingName_.clear();
            throw;
        } catch (const Exception& e) {
            pendingName_.clear();
            Fail(p.line, Format("Error reading %s: %s", {path, e.Message()}));
        }
        pendingName_.clear();
        if (!handled_) Fail(p.line, Format("Error reading %s: property %s does not exist", {path, rest}));
        return;
    }
    try {
        ApplyValue(target, pi, p.value, path);
    } catch (const EReadError&) {
        throw;
    } catch (const Exception& e) {
        Fail(p.value.line, Format("Error reading %s: %s", {path, e.Message()}));
    }
}

// Checks that the value's kind suits the property's kind, converts it and sets it. Mismatches go
// to bad, which throws, so the code after a call to it can rely on a valid value.
void TReader::ApplyValue(TObject* target, PPropInfo prop, const TFormValue& v, const std::string& path) {
    auto bad = [&]() { Fail(v.line, Format("Error reading %s: invalid property value", {path})); };
    // Object properties are exempt, because a collection is filled in place and needs no setter.
    // The reference case below tests for a setter itself.
    if (!prop->Writable() && prop->Kind != tkClass)
        Fail(v.line, Format("Error reading %s: property is read-only", {path}));
    switch (prop->Kind) {
        case tkInteger: {
            std::int64_t x = 0;
            if (v.kind == TFormValue::vaInt)
                x = v.i;
            else if (v.kind == TFormValue::vaIdent && prop->IdentToInt && prop->IdentToInt(v.s, x)) {
            } else
                bad();
            if (x < prop->MinValue || x > prop->MaxValue) bad();
            SetOrdProp(target, prop, x);
            return;
        }
        case tkChar: {
            std::int64_t x = 0;
            if (v.kind == TFormValue::vaInt)
                x = v.i;
            else if (v.kind == TFormValue::vaString && v.s.size() == 1)
                x = static_cast<unsigned char>(v.s[0]);
            else
                bad();
            if (x < prop->MinValue || x > prop->MaxValue) bad();
            SetOrdProp(target, prop, x);
            return;
        }
        case tkEnumeration:
        case tkBool: {
            if (v.kind != TFormValue::vaIdent) bad();
            int x = GetEnumValue(prop, v.s);
            if (x < 0) Fail(v.line, Format("Error reading %s: invalid property value %s", {path, v.s}));
            SetOrdProp(target, prop, x);
            return;
        }
        case tkSet: {
            if (v.kind != TFormValue::vaSet) bad();
            // Each element's ordinal becomes a bit number: ordinals 0 and 2 give binary 101, or 5.
            // Starting from zero means the description replaces the whole set, and ordinals from
            // 64 up do not fit the mask.
            std::uint64_t bits = 0;
            for (const auto& e : v.set) {
                int x = GetEnumValue(prop, e);
                if (x < 0 || x >= 64)
                    Fail(v.line, Format("Error reading %s: invalid set element %s", {path, e}));
                bits |= std::uint64_t{1} << x;
            }
            SetOrdProp(target, prop, static_cast<std::int64_t>(bits));
            return;
        }
        case tkFloat: {
            if (v.kind == TFormValue::vaFloat)
                SetFloatProp(target, prop, v.f);
            else if (v.kind == TFormValue::vaInt)
                SetFloatProp(target, prop, static_cast<double>(v.i));
            else
                bad();
            return;
        }
        case tkString: {
            if (v.kind != TFormValue::vaString) bad();
            SetStrProp(target, prop, v.s);
            return;
        }
        case tkMethod: {
            if (v.kind != TFormValue::vaIdent) bad();
            if (SameText(v.s, "nil")) {
                SetMethodProp(target, prop, TRawMethod{});
                return;
            }
            // Event handlers are looked up by name in the root, whichever component owns the
            // property.
            TRawMethod m = root_->MethodAddress(v.s);
            if (!m.Assigned())
                Fail(v.line,
                     Format("Error reading %s: method %s not found in %s", {path, v.s, root_->ClassName()}));
            // The method is later called through the property's type, so a handler with other
            // parameters must be refused now. The signatures are compared by content, not by
            // address.
            if (!m.Code.signature || !prop->MethodSignature || *m.Code.signature != *prop->MethodSignature)
                Fail(v.line, Format("Error reading %s: method %s has another signature", {path, v.s}));
            SetMethodProp(target, prop, m);
            return;
        }
        case tkClass: {
            if (v.kind == TFormValue::vaCollection) {
                // The collection the object already has is filled; it is not replaced by a new
                // one.
                auto* c = dynamic_cast<TCollection*>(GetObjectProp(target, prop));
                if (!c) bad();
                ApplyCollection(c, v, path);
                return;
            }
            if (v.kind == TFormValue::vaIdent) {
                if (!prop->SetObj) Fail(v.line, Format("Error reading %s: property is read-only", {path}));
                if (SameText(v.s, "nil")) {
                    SetObjectProp(target, prop, nullptr);
                    return;
                }
                if (!prop->PropClass || !prop->PropClass->InheritsFrom(TComponent::StaticClass())) bad();
                // The named component may come later in the text, so the assignment waits for
                // ReadRootComponent. owner_ is stored as the scope for the search, because it will
                // have changed by then.
                fixups_.push_back(Fixup{target, prop, v.s, v.line, path, owner_});
                return;
            }
            bad();
            return;
        }
        default:
            bad();
    }
}

void TReader::ApplyCollection(TCollection* c, const TFormValue& v, const std::string& path) {
    c->BeginUpdate();
    // Ends the update when the function is left, also by an exception from an item's property, so
    // the collection is not stuck in its updating state.
    const auto endUpdate = fw::OnScopeExit([&] { c->EndUpdate(); });
    // The description replaces the content, including items set earlier by an ancestor's
    // description.
    c->Clear();
    for (std::size_t i = 0; i < v.items.size(); ++i) {
        TCollectionItem* item = c->Add();
        std::string itemPath = path + "[" + std::to_string(i) + "]";
        for (const auto& p : v.items[i].props) {
            // Item properties are relative to the item; reuse the property walk.
            ApplyProperty(item, p, itemPath);
        }
    }
}

// Runs readData if this is the property ApplyProperty is waiting for. The callback pulls its value
// through the Read methods below, which draw on pendingValue_.
void TReader::DefineProperty(const std::string& name, const TReaderProc& readData, const TWriterProc&, bool) {
    if (handled_ || pendingName_.empty() || !readData || !SameText(name, pendingName_)) return;
    handled_ = true;
    const TFormValue& v = *pendingValue_;
    consumedSingle_ = false;
    lists_.clear();
    readData(*this);
    // The callback must have taken the value and closed each list it opened; anything else means
    // that text and callback disagree about the format.
    if (!consumedSingle_ || !lists_.empty())
        Fail(v.line, Format("Error reading %s: invalid property value", {name}));
}

void TReader::DefineBinaryProperty(const std::string& name, const TStreamProc& readData, const TStreamProc&,
                                   bool) {
    if (handled_ || pendingName_.empty() || !readData || !SameText(name, pendingName_)) return;
    handled_ = true;
    const TFormValue& v = *pendingValue_;
    if (v.kind != TFormValue::vaBinary)
        Fail(v.line, Format("Error reading %s: binary value expected", {name}));
    TMemoryStream ms;
    if (!v.s.empty()) ms.WriteBuffer(v.s.data(), static_cast<std::int64_t>(v.s.size()));
    // Writing left the position at the end, so without this the callback would find nothing to
    // read.
    ms.SetPosition(0);
    readData(ms);
}

// Source of all the Read methods. With a list open, it returns that list's next element and
// advances; otherwise it returns the property's value, once. The references point into the
// description tree, which has to stay alive meanwhile.
const TFormValue& TReader::NextItem() {
    if (!pendingValue_) throw EReadError("No value to read");
    if (!lists_.empty()) {
        // Each entry pairs a list in the tree with the index of its next element; the innermost
        // open list is at the back.
        auto& top = lists_.back();
        if (top.second >= top.first->size()) Fail(pendingValue_->line, "Unexpected end of list");
        return (*top.first)[top.second++];
    }
    if (consumedSingle_) Fail(pendingValue_->line, "Invalid property value");
    consumedSingle_ = true;
    return *pendingValue_;
}

// Tells the kind of the next value without consuming it, so a callback can choose the matching
// Read method.
TFormValue::Kind TReader::NextValue() const {
    if (!pendingValue_) throw EReadError("No value to read");
    if (!lists_.empty()) {
        const auto& top = lists_.back();
        if (top.second < top.first->size()) return (*top.first)[top.second].kind;
        Fail(pendingValue_->line, "Unexpected end of list");
    }
    return pendingValue_->kind;
}

std::string TReader::ReadString() {
    const TFormValue& v = NextItem();
    if (v.kind != TFormValue::vaString) Fail(v.line, "String expected");
    return v.s;
}

std::int64_t TReader::ReadInteger() {
    const TFormValue& v = NextItem();
    if (v.kind != TFormValue::vaInt) Fail(v.line, "Integer expected");
    return v.i;
}

// Accepts an integer as well, because a whole number in the text arrives as vaInt.
double TReader::ReadFloat() {
    const TFormValue& v = NextItem();
    if (v.kind == TFormValue::vaFloat) return v.f;
    if (v.kind == TFormValue::vaInt) return static_cast<double>(v.i);
    Fail(v.line, "Number expected");
}

bool TReader::ReadBoolean() {
    const TFormValue& v = NextItem();
    if (v.kind == TFormValue::vaIdent && SameText(v.s, "True")) return true;
    if (v.kind == TFormValue::vaIdent && SameText(v.s, "False")) return false;
    Fail(v.line, "Boolean expected");
}

std::string TReader::ReadIdent() {
    const TFormValue& v = NextItem();
    if (v.kind != TFormValue::vaIdent) Fail(v.line, "Identifier expected");
    return v.s;
}

// Takes the list as one value from the current level and opens it. For ('a' 'b'), two ReadString
// calls move the index to 2, EndOfList then returns true, and ReadListEnd closes the level.
void TReader::ReadListBegin() {
    const TFormValue& v = NextItem();
    if (v.kind != TFormValue::vaList) Fail(v.line, "List expected");
    lists_.emplace_back(&v.list, 0);
}

bool TReader::EndOfList() const {
    // True with no list open, so a loop that runs until the end of a list stops instead of reading
    // on.
    if (lists_.empty()) return true;
    return lists_.back().second >= lists_.back().first->size();
}

void TReader::ReadListEnd() {
    // Closing a list with elements left over is an error, so extra values in the text are not
    // silently dropped.
    if (lists_.empty() || !EndOfList()) Fail(pendingValue_ ? pendingValue_->line : 0, "List end expected");
    lists_.pop_back();
}

// ---------------------------------------------------------------------------------------------
// TWriter

TFormObject TWriter::WriteRootComponent(TComponent* root) {
    root_ = root;
    return WriteComponent(root);
}

// Produces the name that TReader::ResolveReference takes apart again. What the root owns gets its
// bare name; a component owned elsewhere gets its owner's name in front, such as
// DataModule1.Query1 or Frame1.Label1.
std::string TWriter::ReferenceName(TComponent* c) const {
    if (c == root_) return c->Name();
    if (c->Owner() == root_) return c->Name();
    if (c->Owner() && !c->Owner()->Name().empty() && !c->Name().empty())
        return c->Owner()->Name() + "." + c->Name();
    return c->Name();
}

TFormObject TWriter::WriteComponent(TComponent* component) {
    TFormObject o;
    // The root is excluded, so a frame written on its own becomes a plain object.
    const bool isInline = component != root_ && component->HasState(csInline);
    // Inside an inline frame, what the frame's own class description made is "inherited" (the
    // reader finds it in the frame); what was added where the frame is used is a new object.
    o.kind = component != root_ && component->Owner() != root_ && component->Owner() &&
                     component->Owner()->HasState(csInline) && component->HasState(csAncestor)
                 ? TFormObject::okInherited
                 : (isInline ? TFormObject::okInline : TFormObject::okObject);
    o.name = component->Name();
    o.className = component->ClassName();
    WriteProperties(component, "", o.props, 0);
    // An inline frame owns what it holds, so it, and every control it holds, is asked for its
    // children with the frame as their root.
    TComponent* childRoot = root_;
    if (isInline)
        childRoot = component;
    else if (component != root_ && component->Owner() != nullptr && component->Owner() != root_ &&
             component->Owner()->HasState(csInline))
        childRoot = component->Owner();
    component->GetChildren([&](TComponent* child) { o.children.push_back(WriteComponent(child)); },
                           childRoot);
    return o;
}

// Appends the instance's properties to out, with sub-objects flattened into dotted names by way of
// prefix. Inside the switch, continue leaves the property out and break goes on to the push_back
// below, so a new case must end in the right one.
void TWriter::WriteProperties(TPersistent* instance, const std::string& prefix,
                              std::vector<TFormProperty>& out, int depth) {
    if (depth > kMaxDepth) return;
    bool isComponent = dynamic_cast<TComponent*>(instance) != nullptr;
    for (PPropInfo p : GetPropList(instance)) {
        // A component's name stands in the object's header line. A Name property on something
        // else, such as a font, is still written.
        if (isComponent && SameText(p->Name, "Name")) continue;
        if (p->Stored && !p->Stored(instance)) continue;
        TFormProperty fp;
        fp.name = prefix + p->Name;
        TFormValue& v = fp.value;
        switch (p->Kind) {
            case tkInteger:
            case tkChar: {
                // A property without a setter is skipped here and in the cases below, since the
                // reader would reject it as read-only.
                if (!p->SetOrd) continue;
                std::int64_t x = p->GetOrd(instance);
                // Values equal to the declared default are left out; without a declared default,
                // the value is written whatever it is.
                if (p->HasDefault && x == p->Default) continue;
                std::string ident;
                if (p->IntToIdent && p->IntToIdent(x, ident)) {
                    v.kind = TFormValue::vaIdent;
                    v.s = ident;
                } else {
                    v.kind = TFormValue::vaInt;
                    v.i = x;
                }
                break;
            }
            case tkEnumeration:
            case tkBool: {
                if (!p->SetOrd) continue;
                std::int64_t x = p->GetOrd(instance);
                if (p->HasDefault && x == p->Default) continue;
                v.kind = TFormValue::vaIdent;
                v.s = GetEnumName(p, x);
                // An ordinal without a name cannot be expressed in the text, so the property is
                // left out.
                if (v.s.empty()) continue;
                break;
            }
            case tkSet: {
                if (!p->SetOrd) continue;
                std::int64_t x = p->GetOrd(instance);
                if (p->HasDefault && x == p->Default) continue;
                v.kind = TFormValue::vaSet;
                // Turns the bit mask back into names, the reverse of the reader: 5 yields the
                // elements at positions 0 and 2.
                for (std::size_t i = 0; i < p->EnumNames.size() && i < 64; ++i)
                    if (static_cast<std::uint64_t>(x) & (std::uint64_t{1} << i))
                        v.set.push_back(p->EnumNames[i]);
                break;
            }
            case tkFloat: {
                if (!p->SetFloat) continue;
                double x = p->GetFloat(instance);
                // Without a declared default, 0 counts as the default. Infinity and NaN are
                // skipped because the text format has no number for them.
                if (x == (p->HasDefault ? static_cast<double>(p->Default) : 0.0) || !std::isfinite(x))
                    continue;
                v.kind = TFormValue::vaFloat;
                v.f = x;
                break;
            }
            case tkString: {
                if (!p->SetStr) continue;
                std::string s = p->GetStr(instance);
                if (s.empty()) continue;
                v.kind = TFormValue::vaString;
                v.s = s;
                break;
            }
            case tkMethod: {
                if (!p->SetMethod) continue;
                TRawMethod m = p->GetMethod(instance);
                if (!m.Assigned()) continue;
                // The handler is stored by its name in the root. If the root knows no name for it,
                // the reader could not find it again, so it is left out.
                std::string name = root_->MethodName(m.Code);
                if (name.empty()) continue;
                v.kind = TFormValue::vaIdent;
                v.s = name;
                break;
            }
            case tkClass: {
                TObject* obj = p->GetObj(instance);
                if (!obj) continue;
                if (auto* comp = dynamic_cast<TComponent*>(obj);
                    comp && p->PropClass && p->PropClass->InheritsFrom(TComponent::StaticClass())) {
                    // A subcomponent's properties are written inside its owner's.
                    if ((comp->ComponentStyle() & csSubComponent) &&
                        comp->Owner() == dynamic_cast<TComponent*>(instance)) {
                        WriteProperties(comp, fp.name + ".", out, depth + 1);
                        continue;
                    }
                    // A reference is expressed by name and set through the setter, so it needs
                    // both.
                    if (!p->SetObj || comp->Name().empty()) continue;
                    v.kind = TFormValue::vaIdent;
                    v.s = ReferenceName(comp);
                    break;
                }
                if (auto* coll = dynamic_cast<TCollection*>(obj)) {
                    if (coll->Count() == 0) continue;
                    v.kind = TFormValue::vaCollection;
                    for (int i = 0; i < coll->Count(); ++i) {
                        TFormCollectionItem item;
                        // Each item has its own property list, so its names start again with an
                        // empty prefix.
                        WriteProperties(coll->Items(i), "", item.props, depth + 1);
                        v.items.push_back(std::move(item));
                    }
                    break;
                }
                if (auto* sub = dynamic_cast<TPersistent*>(obj))
                    WriteProperties(sub, fp.name + ".", out, depth + 1);
                continue;
            }
            default:
                continue;
        }
        out.push_back(std::move(fp));
    }
    // Data the object defines itself.
    auto* savedOut = definedOut_;
    std::string savedPrefix = definedPrefix_;
    // The Define methods have no parameter for the destination, so it is passed in members. They
    // must be restored even on an exception, because a pointer to out must not outlive this call.
    definedOut_ = &out;
    definedPrefix_ = prefix;
    try {
        instance->DefineProperties(this);
    } catch (...) {
        definedOut_ = savedOut;
        definedPrefix_ = savedPrefix;
        throw;
    }
    definedOut_ = savedOut;
    definedPrefix_ = savedPrefix;
}

// Writes a property the object defines itself, if it has data for it. The Write methods called by
// writeData collect the value in values_, a stack with one entry for the property and one more for
// each open list.
void TWriter::DefineProperty(const std::string& name, const TReaderProc&, const TWriterProc& writeData,
                             bool hasData) {
    if (!hasData || !writeData || !definedOut_) return;
    values_.clear();
    values_.emplace_back();
    writeData(*this);
    // One level with one value must remain. Two levels mean a list was not closed, and no value or
    // several cannot stand after a single '='.
    if (values_.size() != 1 || values_[0].size() != 1)
        throw EWriteError(Format("Property %s wrote an invalid value", {name}));
    TFormProperty fp;
    fp.name = definedPrefix_ + name;
    fp.value = std::move(values_[0][0]);
    values_.clear();
    definedOut_->push_back(std::move(fp));
}

void TWriter::DefineBinaryProperty(const std::string& name, const TStreamProc&, const TStreamProc& writeData,
                                   bool hasData) {
    if (!hasData || !writeData || !definedOut_) return;
    TMemoryStream ms;
    writeData(ms);
    TFormProperty fp;
    fp.name = definedPrefix_ + name;
    fp.value.kind = TFormValue::vaBinary;
    // When the stream has no buffer, Memory is null; the empty literal then gives assign a valid
    // pointer to go with the length.
    fp.value.s.assign(static_cast<const char*>(ms.Memory()) ? static_cast<const char*>(ms.Memory()) : "",
                      static_cast<std::size_t>(ms.Size()));
    definedOut_->push_back(std::move(fp));
}

void TWriter::Push(TFormValue v) {
    // The stack is empty outside DefineProperty, so a Write call made elsewhere fails instead of
    // losing its value.
    if (values_.empty()) throw EWriteError("No value is being written");
    values_.back().push_back(std::move(v));
}

void TWriter::WriteString(const std::string& s) {
    TFormValue v;
    v.kind = TFormValue::vaString;
    v.s = s;
    Push(std::move(v));
}

void TWriter::WriteInteger(std::int64_t x) {
    TFormValue v;
    v.kind = TFormValue::vaInt;
    v.i = x;
    Push(std::move(v));
}

void TWriter::WriteFloat(double x) {
    TFormValue v;
    v.kind = TFormValue::vaFloat;
    v.f = x;
    Push(std::move(v));
}

void TWriter::WriteBoolean(bool b) {
    // Booleans are plain identifiers in the text, matching what ReadBoolean compares against.
    WriteIdent(b ? "True" : "False");
}

void TWriter::WriteIdent(const std::string& ident) {
    TFormValue v;
    v.kind = TFormValue::vaIdent;
    v.s = ident;
    Push(std::move(v));
}

void TWriter::WriteListBegin() {
    if (values_.empty()) throw EWriteError("No value is being written");
    values_.emplace_back();
}

// Wraps the innermost level into one list value and adds it to the level below, so lists can nest.
// The lowest level belongs to the property itself, hence the minimum of two.
void TWriter::WriteListEnd() {
    if (values_.size() < 2) throw EWriteError("List end without a list");
    TFormValue v;
    v.kind = TFormValue::vaList;
    v.list = std::move(values_.back());
    values_.pop_back();
    Push(std::move(v));
}

// ---------------------------------------------------------------------------------------------
// TStrings in form descriptions: Strings = ( 'a' 'b' )

void TStrings::DefineProperties(TFiler* filer) {
    filer->DefineProperty(
        "Strings",
        [this](TReader& r) {
            // Opened before Clear, so a value that is not a list fails while the old strings are
            // still there.
            r.ReadListBegin();
            BeginUpdate();
            const auto endUpdate = fw::OnScopeExit([&] { EndUpdate(); });
            Clear();
            while (!r.EndOfList()) Add(r.ReadString());
            r.ReadListEnd();
        },
        [this](TWriter& w) {
            w.WriteListBegin();
            for (int i = 0; i < Count(); ++i) w.WriteString(Get(i));
            w.WriteListEnd();
        },
        Count() > 0);
}

// ---------------------------------------------------------------------------------------------
// Helpers

void ReadComponentFromText(TComponent* root, const std::string& text, const std::string& fileName) {
    TFormObject d = ParseFormText(text, fileName);
    TReader reader(fileName);
    reader.ReadRootComponent(root, d);
}

std::string WriteComponentToText(TComponent* root) {
    TWriter writer;
    return FormObjectToText(writer.WriteRootComponent(root));
}

// Loads a description from the program's resources. A missing resource returns false; one that is
// present but faulty throws.
bool ReadComponentRes(const std::string& resName, TComponent* instance) {
    win::HRSRC res = win::FindResourceA(win::ProgramInstance(), resName.c_str(), win::RT_RCDATA);
    if (!res) return false;
    auto* data = static_cast<const char*>(win::LockResource(win::LoadResource(win::ProgramInstance(), res)));
    // Resource data has no terminating zero, so its length must come from SizeofResource.
    std::string text(data, win::SizeofResource(win::ProgramInstance(), res));
    std::string fileName = resName;
    // An optional second resource of the same name supplies the file name for error messages;
    // without it, the resource name is used.
    if (win::HRSRC src = win::FindResourceA(win::ProgramInstance(), resName.c_str(), "FORMSOURCE")) {
        auto* p = static_cast<const char*>(win::LockResource(win::LoadResource(win::ProgramInstance(), src)));
        fileName.assign(p, win::SizeofResource(win::ProgramInstance(), src));
    }
    ReadComponentFromText(instance, DecodeText(text), fileName);
    return true;
}

// Builds an instance from the descriptions of its class and its ancestors, up to but not including
// rootAncestor or TComponent. Returns whether at least one was found; a class without a resource
// is passed over.
bool InitInheritedComponent(TComponent* instance, TClass rootAncestor) {
    std::vector<TClass> chain;
    for (TClass c = instance->ClassType(); c && c != rootAncestor && c != TComponent::StaticClass();
         c = c->Parent())
        chain.push_back(c);
    bool any = false;
    // The chain was gathered from the derived class upwards, so it is walked backwards. The base
    // description has to create its components before a derived one can refer to them as
    // inherited. Each resource is a full ReadRootComponent pass, so Loaded runs on the instance
    // once per resource found.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (ReadComponentRes((*it)->Name(), instance)) any = true;
    // Marks the components the instance now owns as coming from its class description.
    // WriteComponent tests this mark to tell a frame's original content from what was added where
    // the frame is used.
    for (int i = 0; any && i < instance->ComponentCount(); ++i) instance->Components(i)->SetAncestor(true);
    return any;
}

}  // namespace fw
