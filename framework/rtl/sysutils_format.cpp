/*
 * Expands a format string against a list of typed arguments. Text is copied through until a '%',
 * after which one specifier is parsed in the order index, '-', width, precision and type letter,
 * converted to a string, padded and appended. A single argument cursor is shared by '*' values,
 * explicit indexes and the converted values, so the order in which they are read decides which
 * argument each receives. A malformed specifier, a wrong argument type or a missing argument
 * raises EConvertError.
 */
#include "framework/rtl/sysutils.h"

#include <algorithm>

namespace fw {

// ---------------------------------------------------------------------------------------------
// Format

std::string Format(const std::string& fmt, const std::vector<TVarRec>& args) {
    std::string out;
    std::size_t argIndex = 0;
    std::size_t i = 0;
    // Both helpers always throw, and the code after each call relies on that: it indexes fmt or
    // args without checking again.
    auto invalid = [&]() {
        throw EConvertError("Format '" + fmt + "' invalid or incompatible with argument");
    };
    auto noArg = [&]() { throw EConvertError("No argument for format '" + fmt + "'"); };
    while (i < fmt.size()) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i >= fmt.size()) invalid();
        if (fmt[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Reads digits, or takes the value from the next argument for '*'. Returns false with v at
        // 0 when neither is there. Digits saturate at 1000000, so a long run cannot overflow.
        auto readNum = [&](long long& v) -> bool {
            if (i < fmt.size() && fmt[i] == '*') {
                ++i;
                if (argIndex >= args.size()) noArg();
                const auto& a = args[argIndex++];
                if (a.GetKind() != TVarRec::Kind::Int && a.GetKind() != TVarRec::Kind::Int64) invalid();
                v = a.AsInt();
                return true;
            }
            bool any = false;
            v = 0;
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
                v = std::min<long long>(v * 10 + (fmt[i] - '0'), 1000000);
                ++i;
                any = true;
            }
            return any;
        };
        long long num = 0;
        bool have = readNum(num);
        // The first number is an argument index or a width, and only the ':' tells which. In
        // "%1:8.2f" the 1 becomes the index, then 8 is read as width and 2 as precision. Indexes
        // start at 0, and later specifiers continue from there: "%1:s %s" uses arguments 1 and 2.
        if (have && i < fmt.size() && fmt[i] == ':') {
            argIndex = static_cast<std::size_t>(std::max<long long>(num, 0));
            ++i;
            have = false;
            num = 0;
        }
        bool left = false;
        if (!have && i < fmt.size() && fmt[i] == '-') {
            left = true;
            ++i;
        }
        long long width = -1;
        if (have)
            width = num;
        else if (readNum(num))
            width = num;
        long long prec = -1;
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            if (!readNum(prec)) prec = 0;
        }
        // Digits cannot produce a negative width, but a '*' argument can: -8 means left-aligned in
        // 8 columns.
        if (width < 0 && width != -1) {
            left = true;
            width = -width;
        }
        if (i >= fmt.size()) invalid();
        char t = static_cast<char>(fmt[i] >= 'A' && fmt[i] <= 'Z' ? fmt[i] + 32 : fmt[i]);
        ++i;
        if (argIndex >= args.size()) noArg();
        // Taken after any '*' values, so "%*.*f" consumes width, precision and value in that
        // order.
        const TVarRec& a = args[argIndex++];
        using K = TVarRec::Kind;
        bool isInt = a.GetKind() == K::Int || a.GetKind() == K::Int64 || a.GetKind() == K::UInt64;
        std::string s;
        switch (t) {
            case 'd':
            case 'u': {
                if (!isInt) invalid();
                std::int64_t v = a.AsInt();
                bool neg = false;
                std::uint64_t mag;
                if (a.GetKind() == K::UInt64) {
                    mag = static_cast<std::uint64_t>(v);
                } else if (t == 'u' && v < 0) {
                    // A negative value under 'u' is shown as its unsigned pattern at the
                    // argument's own size: -1 gives 4294967295 for Int and 18446744073709551615
                    // for Int64.
                    mag =
                        a.GetKind() == K::Int ? static_cast<std::uint32_t>(v) : static_cast<std::uint64_t>(v);
                } else {
                    neg = v < 0;
                    // Negating in unsigned arithmetic keeps the lowest Int64 value well defined.
                    mag = neg ? 0ull - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
                }
                s = std::to_string(mag);
                // Precision is a minimum digit count that excludes the sign, which is why the sign
                // goes on afterwards: -42 with precision 5 gives "-00042".
                if (prec > 0) {
                    long long p = std::min<long long>(prec, 64);
                    while (static_cast<long long>(s.size()) < p) s.insert(s.begin(), '0');
                }
                if (neg) s.insert(s.begin(), '-');
                break;
            }
            case 'x': {
                if (!isInt) invalid();
                std::int64_t v = a.AsInt();
                std::uint64_t u =
                    a.GetKind() == K::Int ? static_cast<std::uint32_t>(v) : static_cast<std::uint64_t>(v);
                s = UIntToHex(u, static_cast<int>(std::clamp<long long>(prec, 0, 64)));
                break;
            }
            case 'e':
            case 'f':
            case 'g':
            case 'n':
            case 'm': {
                double v;
                if (a.GetKind() == K::Float)
                    v = a.AsFloat();
                else
                    invalid();
                // -1 still means no precision was given; each letter then picks its default, 15
                // digits for 'e' and 'g', 2 decimals for 'f' and 'n'.
                int p = static_cast<int>(std::clamp<long long>(prec, -1, 18));
                if (t == 'e') s = FloatToStrF(v, ffExponent, p < 0 ? 15 : std::max(p, 1), 3);
                if (t == 'f') s = FloatToStrF(v, ffFixed, 18, p < 0 ? 2 : p);
                if (t == 'g') s = FloatToStrF(v, ffGeneral, p < 0 ? 15 : std::max(p, 1), 3);
                if (t == 'n') s = FloatToStrF(v, ffNumber, 18, p < 0 ? 2 : p);
                if (t == 'm') s = FloatToStrF(v, ffCurrency, 18, p < 0 ? FormatSettings.CurrencyDecimals : p);
                break;
            }
            case 'p': {
                if (a.GetKind() != K::Pointer) invalid();
                s = UIntToHex(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(a.AsPointer())),
                              static_cast<int>(2 * sizeof(void*)));
                break;
            }
            case 's': {
                if (a.GetKind() != K::String && a.GetKind() != K::Char) invalid();
                s = a.AsString();
                // Precision cuts the text: "%.3s" with "abcdef" gives "abc". The upper bound keeps
                // the cast to int in range, and values outside it leave the text whole.
                if (prec >= 0 && prec < 0x7FFFFFFF) s = Copy(s, 1, static_cast<int>(prec));
                break;
            }
            default:
                invalid();
        }
        // Width only pads and never cuts: 42 becomes "   42" with "%5d" and "42   " with "%-5d".
        if (width > 0) {
            long long len = Length(s);
            if (len < width) {
                std::string pad(static_cast<std::size_t>(std::min<long long>(width - len, 1000000)), ' ');
                s = left ? s + pad : pad + s;
            }
        }
        out += s;
    }
    return out;
}

}  // namespace fw
