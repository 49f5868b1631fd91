#include "tools/skintool/check.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>

#include "framework/graphics/graphics.h"
#include "framework/graphics/jpeg.h"
#include "framework/rtl/sysutils.h"
#include "skin/core/colour_maths.h"
#include "skin/core/core_state.h"
#include "skin/core/loading_context.h"
#include "skin/core/message_dlg.h"
#include "skin/core/skin_loading.h"
#include "skin/core/skin_manager.h"
#include "skin/core/skin_pack.h"
#include "skin/core/utils.h"
#include "skin/graphics/png_graphic.h"
#include "tools/skintool/skin_format.h"

namespace fs = std::filesystem;

namespace skintool {

namespace {

bool loadFailed = false;
bool loadFailureTold = false;

std::string Trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
    return s.substr(a, b - a);
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool Contains(const std::string& s, const char* what) {
    return s.find(what) != std::string::npos;
}

const KeyInfo* FindKey(const std::string& name, bool global) {
    for (const KeyInfo& k : kSectionKeys)
        if (k.Name == name) return &k;
    if (global)
        for (const KeyInfo& k : kGlobalKeys)
            if (k.Name == name) return &k;
    return nullptr;
}

bool IsGlobalKey(const std::string& name) {
    return std::any_of(kGlobalKeys.begin(), kGlobalKeys.end(),
                       [&](const KeyInfo& k) { return k.Name == name; });
}

bool KnownSection(const std::string& name) {
    return std::any_of(kSections.begin(), kSections.end(),
                       [&](const SectionInfo& s) { return s.Name == name; });
}

// The skin's files: a folder's files or a packed file's entries.
class SkinFiles {
public:
    explicit SkinFiles(const SkinSource& s) : source_(s) {
        if (!s.Folder) {
            skin::LoadSkinFromFile(s.Dir + "/" + s.Name + ".tsz", sc_, false, false);
            if (!sc_ || !sc_->Options) throw fw::Exception(skin::sNotPackedData);
        }
    }
    // The description's bytes.
    std::string Description() {
        if (sc_) return Bytes(sc_->Options.get());
        auto s = skin::ReadSkinDescription(source_.Dir + "/" + source_.Name);
        if (!s) throw fw::Exception("no Options.dat in the skin folder");
        return Bytes(s.get());
    }
    // Why a name of the description may not be read (it leaves the skin's folder); empty when it may.
    std::string Outside(const std::string& name) const {
        return skin::OutsideSkinFolder(sc_ ? std::string() : source_.Dir + "/" + source_.Name, name);
    }
    // A folder's description, or the description inside a packed file.
    std::string DisplayName() const { return source_.Given + "/Options.dat"; }
    // The bytes of a file named by a value, found as the loader finds it; nullopt when missing.
    std::optional<std::string> File(const std::string& name) {
        if (sc_) {
            for (auto& item : sc_->Files)
                if (Upper(item.Name) == name) return Bytes(skin::EntryData(*sc_, item));
            return std::nullopt;
        }
        std::string path = name;
        if (!Contains(name, ":") && (name.empty() || name[0] != '/'))
            path = source_.Dir + "/" + source_.Name + "/" + name;
        const std::string local = skin::LocalPath(path);
        if (!fw::FileExists(local)) return std::nullopt;
        auto s = skin::ReadSkinFile(local, skin::kMaxInflatedSkinBytes);
        if (!s) return std::nullopt;
        return Bytes(s.get());
    }

private:
    static std::string Bytes(fw::TMemoryStream* s) {
        if (s == nullptr || s->Size() == 0) return {};
        return std::string(static_cast<const char*>(s->Memory()), static_cast<std::size_t>(s->Size()));
    }
    SkinSource source_;
    std::unique_ptr<skin::TmvSkinConvertor> sc_;
};

// One line of the description; the names and the value are those the checker keeps once (a line
// costs no copy of them).
struct Line {
    int Number;
    const std::string& Section;
    const std::string& Key;  // empty on section lines
    const std::string& Value;
};

class Checker {
public:
    Checker(SkinFiles& files, std::vector<std::string>& out) : files_(files), out_(out) {}

    // One notice per mistake: what a mistake brings about (the keys of a section the library never
    // reads, the pieces of a master bitmap the skin lacks) is counted in the mistake's own notice.
    void Run() {
        // A description with more sections than a skin may hold is refused by the loader whatever
        // else it holds: that is its one notice, told before any section is looked at.
        if (!Parse(files_.Description())) return Finish();
        Master();
        for (const Line& l : lines_) {
            if (l.Key.empty() || ignored_.count(l.Section) != 0) continue;
            Value(l);
        }
        Parents();
        LowContrastPairs();
        std::map<std::string, std::string> missing;  // a missing section -> what is done instead
        for (const SectionInfo& s : kSections)
            if (!s.Fallback.empty() && sectionLine_.count(std::string(s.Name)) == 0)
                missing.emplace(s.Name, s.Fallback);
        // An unknown section that reads as a known one misspelt names that section; when the known
        // one is missing, its absence is told there, beside its cause.
        std::optional<std::size_t> globalAbsent;  // the notice that tells GLOBALINFO's absence
        std::map<std::string_view, std::vector<std::size_t>> heirsOf;  // orphans by the parent named
        for (std::size_t i = 0; i < orphans_.size(); ++i) heirsOf[orphans_[i].Parent].push_back(i);
        for (const auto& [name, line] : ignored_) {
            std::string what = "unknown section";
            const std::string meant = NearestSection(name);
            if (!meant.empty()) what += " (a misspelt [" + meant + "]?)";
            const std::size_t keys = values_[name].size();
            what += "; the library never looks it up";
            if (keys > 0) what += ", so its " + Count(keys, "key", "keys") + " ignored";
            // Sections that inherit from the one meant get nothing from it.
            std::size_t heirs = 0;
            int firstHeir = 0;
            if (const auto h = heirsOf.find(meant); !meant.empty() && h != heirsOf.end())
                for (const std::size_t i : h->second) {
                    Orphan& o = orphans_[i];
                    if (o.Told) continue;
                    o.Told = true;
                    if (heirs++ == 0) firstHeir = o.Line;
                }
            const auto m = missing.find(meant);
            if (m != missing.end()) {
                what += "; without [" + meant + "] " + m->second;
                if (meant == "GLOBALINFO" && Room()) globalAbsent = said_.size();
                missing.erase(m);
            }
            if (heirs == 1)
                what += "; the section at line " + std::to_string(firstHeir) + " inherits from [" + meant +
                        "] and gets nothing";
            else if (heirs > 1)
                what += "; " + std::to_string(heirs) + " sections inherit from [" + meant +
                        "] (the first at line " + std::to_string(firstHeir) + ") and get nothing";
            Say(line, name, "", what);
        }
        for (const Orphan& o : orphans_)
            if (!o.Told)
                Say(o.Line, o.Section, "PARENTCLASS",
                    "names no section \"" + skin::EscapeName(o.Parent) + "\"; nothing is inherited");
        for (const auto& [name, fallback] : missing) {
            if (name == "GLOBALINFO" && Room()) globalAbsent = said_.size();
            Say(1, name, "", "missing; " + fallback);
        }
        if (piecesWithoutMaster_ > 0) {
            const std::string first = std::to_string(firstPieceLine_);
            const std::string pieces =
                piecesWithoutMaster_ == 1
                    ? "1 value names a piece of the master bitmap (line " + first + "); it is not drawn"
                    : std::to_string(piecesWithoutMaster_) +
                          " values name pieces of the master bitmap (the first at line " + first +
                          "); they are not drawn";
            const std::optional<std::size_t> cause = masterCause_ ? masterCause_ : globalAbsent;
            if (cause)
                said_[*cause].second += "; " + pieces;
            else
                Say(sectionLine_["GLOBALINFO"], "GLOBALINFO", "MASTERBITMAP", "not given; " + pieces);
        }
        Finish();
    }

private:
    // The notices kept, in the order of the file's lines, and the count of the others.
    void Finish() {
        std::stable_sort(said_.begin(), said_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [line, text] : said_) out_.push_back(std::move(text));
        if (dropped_ > 0)
            out_.push_back(files_.DisplayName() + ": " + std::to_string(dropped_) +
                           " more notices are not shown (the check shows the first " +
                           std::to_string(kMaxNotices) + " it finds)");
    }

    static std::string Count(std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? std::string(one) + " is" : std::string(many) + " are");
    }

    // The known section a name most likely misspells (a letter or two changed, added, dropped or
    // swapped), or empty.
    static std::string NearestSection(const std::string& name) {
        std::string best;
        std::size_t bestDistance = 3;
        for (const SectionInfo& s : kSections) Nearer(name, s.Name, best, bestDistance);
        return best;
    }

    // The key a section reads (GLOBALINFO its own keys as well) that a name most likely
    // misspells, or empty.
    static std::string NearestKey(const std::string& name, bool global) {
        std::string best;
        std::size_t bestDistance = 3;
        for (const KeyInfo& k : kSectionKeys) Nearer(name, k.Name, best, bestDistance);
        if (global)
            for (const KeyInfo& k : kGlobalKeys) Nearer(name, k.Name, best, bestDistance);
        return best;
    }

    // Takes `known` as the best guess when `name` is nearer to it than to the best so far.
    static void Nearer(const std::string& name, std::string_view known, std::string& best,
                       std::size_t& bestDistance) {
        const std::size_t n = name.size(), k = known.size();
        // Every letter added or dropped counts: a name whose length differs by the distance
        // sought or more is never near, whatever its length (the table stays small).
        if ((n > k ? n - k : k - n) >= bestDistance) return;
        std::vector<std::vector<std::size_t>> d(n + 1, std::vector<std::size_t>(k + 1));
        for (std::size_t i = 0; i <= n; ++i) d[i][0] = i;
        for (std::size_t j = 0; j <= k; ++j) d[0][j] = j;
        for (std::size_t i = 1; i <= n; ++i)
            for (std::size_t j = 1; j <= k; ++j) {
                const std::size_t change = name[i - 1] == known[j - 1] ? 0 : 1;
                d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
                if (i > 1 && j > 1 && name[i - 1] == known[j - 2] && name[i - 2] == known[j - 1])
                    d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        if (d[n][k] < bestDistance && d[n][k] * 3 < k) {
            bestDistance = d[n][k];
            best = std::string(known);
        }
    }

    // A mistake that stops the skin from loading.
    void Fatal(int line, const std::string& section, const std::string& key, const std::string& what) {
        if (Say(line, section, key, what)) loadFailureTold = true;
    }

    // The most notices the check keeps: a description built to hold millions of mistakes gets the
    // first of them and a count of the others, in time and memory in proportion to its size.
    static constexpr std::size_t kMaxNotices = 10000;
    bool Room() const { return said_.size() + later_.size() < kMaxNotices; }

    // False when the notice is only counted (no room is left).
    bool Say(int line, const std::string& section, const std::string& key, const std::string& what) {
        if (!Room()) {
            ++dropped_;
            return false;
        }
        std::string n = files_.DisplayName() + ":" + std::to_string(line) + ": ";
        if (!section.empty()) n += "section [" + skin::EscapeName(section) + "]";
        if (!key.empty()) n += " key " + skin::EscapeName(key);
        said_.emplace_back(line, n + (section.empty() && key.empty() ? "" : ": ") + what);
        return true;
    }

    // False when the description holds more sections than a skin may (told at the first one
    // beyond); the rest of it is not read.
    bool Parse(const std::string& text) {
        static const std::string kNone;
        std::string section;
        const std::string* sectionName = &kNone;  // the section's name as sectionLine_ keeps it
        bool inSection = false;
        int number = 0;
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            const std::string s = Trim(text.substr(pos, end - pos));
            pos = end + 1;
            ++number;
            if (s.empty() || s[0] == ';') continue;
            if (s[0] == '[' && s.back() == ']') {
                section = Trim(s.substr(1, s.size() - 2));
                inSection = true;
                const auto [at, added] = sectionLine_.emplace(section, number);
                if (added && sectionLine_.size() > static_cast<std::size_t>(skin::loading::kMaxSkinIndex)) {
                    Fatal(number, section, "",
                          "one section more than a skin may hold (" +
                              std::to_string(skin::loading::kMaxSkinIndex) +
                              " sections); the skin does not load");
                    return false;
                }
                if (added && !KnownSection(section)) unknownSections_.emplace(section, number);
                sectionName = &at->first;
                lines_.push_back({number, *sectionName, kNone, kNone});
                continue;
            }
            if (!inSection) {
                Say(number, "", "", "a line before the first section is ignored");
                continue;
            }
            const auto eq = s.find('=');
            if (eq == std::string::npos) {
                Later(number, *sectionName, kNone,
                      "\"" + skin::EscapeName(s) + "\" is not KEY=VALUE; the line is ignored");
                continue;
            }
            const std::string key = Trim(s.substr(0, eq));
            const std::string value = Trim(s.substr(eq + 1));
            const auto [kept, added] = values_[section].try_emplace(key, number, value);
            if (!added) {
                Later(number, *sectionName, kept->first, "given again; the first value is used");
                continue;
            }
            lines_.push_back({number, *sectionName, kept->first, kept->second.second});
        }
        for (const auto& [name, line] : unknownSections_) {
            // A section of the skin's own that inherits from another is a section a control may
            // name through its skin section; without PARENTCLASS it is most likely a misspelling.
            if (values_[name].count("PARENTCLASS") == 0) ignored_.emplace(name, line);
        }
        // The lines of a section the library never reads are told with the section.
        const auto later = std::move(later_);
        later_.clear();
        for (const auto& [at, in, key, what] : later)
            if (ignored_.count(*in) == 0) Say(at, *in, *key, what);
        for (const auto& [in, count] : laterDropped_)
            if (ignored_.count(*in) == 0) dropped_ += count;
        return true;
    }

    // A notice of a line whose section may turn out to be one the library never reads.
    // The section and the key are the names the checker keeps.
    void Later(int line, const std::string& section, const std::string& key, const std::string& what) {
        if (!Room()) {
            ++laterDropped_[&section];
            return;
        }
        later_.emplace_back(line, &section, &key, what);
    }

    // The master bitmap's size (0 x 0 when there is none).
    void Master() {
        const auto g = values_.find("GLOBALINFO");
        if (g == values_.end()) return;
        const auto m = g->second.find("MASTERBITMAP");
        if (m == g->second.end() || m->second.second.empty()) return;
        const auto [line, name] = m->second;
        // Whatever is told here is the cause of every piece of the master bitmap not being drawn.
        struct Cause {
            Checker& c;
            std::size_t before;
            ~Cause() {
                if (c.said_.size() > before) c.masterCause_ = before;
            }
        } cause{*this, said_.size()};
        if (Outside(line, "GLOBALINFO", "MASTERBITMAP", name)) return;
        const auto bytes = files_.File(name);
        if (!bytes) {
            Say(line, "GLOBALINFO", "MASTERBITMAP",
                "image file \"" + skin::EscapeName(name) + "\" not found");
            return;
        }
        const std::string d = *bytes;
        if (d.size() < 26 || d[0] != 'B' || d[1] != 'M') {
            Say(line, "GLOBALINFO", "MASTERBITMAP", "\"" + skin::EscapeName(name) + "\" is not a BMP image");
            return;
        }
        if (!Decodes(d, false, line, "GLOBALINFO", "MASTERBITMAP")) return;
        masterW_ = masterDecodedW_;
        masterH_ = masterDecodedH_;
        haveMaster_ = true;
    }

    bool Decodes(const std::string& bytes, bool png, int line, const std::string& section,
                 const std::string& key) {
        // The size a header declares is judged before anything is decoded, as the loader does.
        std::int64_t w = 0, h = 0;
        const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
        auto le32 = [&](std::size_t at) {
            return static_cast<std::int32_t>(std::uint32_t{d[at]} | std::uint32_t{d[at + 1]} << 8 |
                                             std::uint32_t{d[at + 2]} << 16 | std::uint32_t{d[at + 3]} << 24);
        };
        auto be32 = [&](std::size_t at) {
            return std::int64_t{d[at]} << 24 | std::int64_t{d[at + 1]} << 16 | std::int64_t{d[at + 2]} << 8 |
                   d[at + 3];
        };
        if (bytes.size() >= 26 && d[0] == 'B' && d[1] == 'M') {
            w = le32(18);
            h = le32(22);
            if (h < 0) h = -h;
        } else if (bytes.size() >= 24 && d[0] == 0x89 && d[1] == 'P') {
            w = be32(16);
            h = be32(20);
        }
        constexpr std::int64_t kMaxPixels = std::int64_t{4096} * 4096;
        if (w > kMaxPixels || h > kMaxPixels || w * h > kMaxPixels) {
            Say(line, section, key,
                "the image declares " + std::to_string(w) + " x " + std::to_string(h) +
                    " pixels, more than a skin image may have (4096 x 4096); it is skipped");
            return false;
        }
        // The images are decoded within the pixel budget of the loader, which refuses the skin
        // beyond it.
        if (w > 0 && h > 0) declaredBytes_ += w * h * 4;
        if (declaredBytes_ > skin::kMaxSkinPixelBytes) {
            Say(line, section, key,
                "the skin's images take more than " +
                    std::to_string(skin::kMaxSkinPixelBytes / (1024 * 1024)) +
                    " MB together; this one is not decoded and the skin does not load");
            return false;
        }
        try {
            fw::TMemoryStream s;
            s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
            s.SetPosition(0);
            if (png) {
                skin::TPNGGraphic g;
                g.LoadFromStream(&s);
                masterDecodedW_ = g.Width();
                masterDecodedH_ = g.Height();
            } else {
                fw::TBitmap b;
                b.LoadFromStream(&s);
                masterDecodedW_ = b.Width();
                masterDecodedH_ = b.Height();
            }
            if (masterDecodedW_ < 1) {
                Say(line, section, key, "the image is empty; it is skipped");
                return false;
            }
            return true;
        } catch (const fw::Exception& e) {
            Fatal(line, section, key, "the image cannot be read: " + e.Message());
            return false;
        }
    }

    void Value(const Line& l) {
        const bool global = l.Section == "GLOBALINFO";
        const KeyInfo* k = FindKey(l.Key, global);
        if (k == nullptr) {
            if (IsGlobalKey(l.Key))
                Say(l.Number, l.Section, l.Key, "a key of GLOBALINFO only; ignored here");
            else if (const std::string meant = Room() ? NearestKey(Upper(l.Key), global) : std::string();
                     !meant.empty())
                Say(l.Number, l.Section, l.Key, "unknown key (a misspelt " + meant + "?); ignored");
            else
                Say(l.Number, l.Section, l.Key, "unknown key; ignored");
            return;
        }
        const std::string& v = l.Value;
        const std::string shown = "\"" + skin::EscapeName(v) + "\"";
        int i = 0;
        double f = 0;
        switch (k->Kind) {
            case KeyKind::Integer:
                if (!fw::TryStrToInt(v, i))
                    Say(l.Number, l.Section, l.Key,
                        shown + " is not an integer; the default " + std::string(k->Default) + " is taken");
                break;
            case KeyKind::Colour:
                if (!fw::TryStrToInt(v, i))
                    Say(l.Number, l.Section, l.Key,
                        shown +
                            " is not a colour (expected an integer 0x00BBGGRR, written $BBGGRR or decimal" +
                            (Contains(v, "#") ? ", not #RRGGBB" : "") + "); the default " +
                            std::string(k->Default) + " is taken");
                break;
            case KeyKind::StrictInteger:
                if (!fw::TryStrToInt(v, i))
                    Fatal(l.Number, l.Section, l.Key, shown + " is not an integer; the skin does not load");
                break;
            case KeyKind::Float:
                if (!fw::TryStrToFloat(v, f))
                    Say(l.Number, l.Section, l.Key,
                        shown + " is not a number (expected a number such as 7.50); 0 is taken");
                break;
            case KeyKind::Boolean: {
                const std::string u = Upper(v);
                if (u != "1" && u != "0" && u != "TRUE" && u != "FALSE")
                    Say(l.Number, l.Section, l.Key,
                        shown + " is not 1, TRUE, 0 or FALSE; it is taken as false");
                break;
            }
            case KeyKind::File:
            case KeyKind::Text:
            case KeyKind::Section:
            case KeyKind::Gradient:
                break;
            case KeyKind::Image:
                Image(l);
                break;
        }
    }

    // One column range of a fixed-column value, converted strictly.
    bool Column(const Line& l, int from, int to, const char* what, int& out) {
        const std::string& v = l.Value;
        const auto start = static_cast<std::size_t>(from - 1);
        const std::string c =
            start < v.size() ? v.substr(start, static_cast<std::size_t>(to - from + 1)) : "";
        if (!fw::TryStrToInt(Trim(c), out) || Trim(c).empty()) {
            Fatal(l.Number, l.Section, l.Key,
                  "columns " + std::to_string(from) + "-" + std::to_string(to) + " (" + what + ") \"" +
                      skin::EscapeName(c) + "\" are not a number; the skin does not load");
            return false;
        }
        return true;
    }

    void Rectangle(const Line& l, int left, int top, int right, int bottom) {
        if (!haveMaster_) {
            // Told once, with the reason the master bitmap is missing.
            if (piecesWithoutMaster_++ == 0) firstPieceLine_ = l.Number;
            return;
        }
        if (left < 0 || top < 0 || right > masterW_ || bottom > masterH_ || right <= left || bottom <= top)
            Say(l.Number, l.Section, l.Key,
                "the rectangle " + std::to_string(left) + "," + std::to_string(top) + "," +
                    std::to_string(right) + "," + std::to_string(bottom) +
                    " lies outside the master bitmap (" + std::to_string(masterW_) + " x " +
                    std::to_string(masterH_) + "); the image is skipped");
    }

    // A name that leaves the skin's folder is said and refused, as the loader refuses it.
    bool Outside(int line, const std::string& section, const std::string& key, const std::string& name) {
        const std::string why = files_.Outside(name);
        if (why.empty()) return false;
        Say(line, section, key, "image \"" + skin::EscapeName(name) + "\" " + why + "; it is not read");
        return true;
    }

    void OwnFile(const Line& l, const std::string& name, bool png) {
        if (Outside(l.Number, l.Section, l.Key, name)) return;
        const auto bytes = files_.File(name);
        if (!bytes) {
            Say(l.Number, l.Section, l.Key,
                "image file \"" + skin::EscapeName(name) + "\" not found; no image");
            return;
        }
        Decodes(*bytes, png, l.Number, l.Section, l.Key);
    }

    void Image(const Line& l) {
        const std::string& v = l.Value;
        if (v.empty()) return;
        const char marker = v[0];
        if (marker == '^' || marker == '@' || marker == '~') {
            int r[4] = {0, 0, 0, 0};
            const char* names[4] = {"left", "top", "right", "bottom"};
            bool ok = true;
            for (int i = 0; i < 4 && ok; ++i) ok = Column(l, 2 + 5 * i, 5 + 5 * i, names[i], r[i]);
            int x = 0;
            if (ok && marker == '^') {
                const char* more[4] = {"left width", "top width", "right width", "bottom width"};
                for (int i = 0; i < 4 && ok; ++i) ok = Column(l, 22 + 5 * i, 25 + 5 * i, more[i], x);
                ok = ok && Column(l, 42, 42, "frames", x) && Column(l, 44, 44, "rows", x) &&
                     Column(l, 46, 46, "draw mode", x) && Column(l, 48, 48, "border width", x);
            } else if (ok && marker == '@') {
                ok = Column(l, 22, 22, "frames", x) && Column(l, 24, 24, "rows", x);
            } else if (ok) {
                ok = Column(l, 22, 23, "draw mode", x) && (v.size() <= 24 || Column(l, 25, 25, "rows", x));
            }
            if (ok) Rectangle(l, r[0], r[1], r[2], r[3]);
            return;
        }
        if (marker == '!') {
            std::vector<std::string> words;
            std::size_t p = 0;
            while (p <= v.size()) {
                const std::size_t q = v.find('!', p);
                const std::string w = v.substr(p, q == std::string::npos ? std::string::npos : q - p);
                if (!w.empty()) words.push_back(w);
                if (q == std::string::npos) break;
                p = q + 1;
            }
            const std::string file = words.empty() ? "" : words[0];
            const bool png = Contains(file, ".PNG");
            if (!Contains(file, ".BMP") && !png) {
                Say(l.Number, l.Section, l.Key,
                    "the file name must hold \".BMP\" or \".PNG\" in upper case; the image is skipped");
                return;
            }
            static const char* const kWords[] = {
                "",           "",          "frames",      "rows",         "kind",
                "left width", "top width", "right width", "bottom width", "draw mode"};
            for (std::size_t n = 1; n < words.size() && n < 9; ++n) {
                int x = 0;
                if (!fw::TryStrToInt(Trim(words[n]), x))
                    Say(l.Number, l.Section, l.Key,
                        "word " + std::to_string(n + 1) + " (" + kWords[n + 1] + ") \"" +
                            skin::EscapeName(words[n]) + "\" is not a number; 0 is taken");
            }
            OwnFile(l, file, png && !Contains(file, ".BMP"));
            return;
        }
        if (Contains(v, "#") && v != "#") {
            // Parenthesised groups, or groups separated by spaces; numbers by spaces or commas.
            std::vector<std::string> groups;
            std::string cur;
            const bool parens = Contains(v, "(");
            for (char c : v) {
                if (c == '(' || c == ')' || (!parens && c == ' ')) {
                    if (cur.find_first_not_of(' ') != std::string::npos) groups.push_back(cur);
                    cur.clear();
                } else {
                    cur += c;
                }
            }
            if (cur.find_first_not_of(' ') != std::string::npos) groups.push_back(cur);
            std::vector<int> rect;
            std::string num;
            const std::string g = groups.size() > 1 ? groups[1] + " " : "";
            for (char c : g) {
                if (c == ' ' || c == ',') {
                    if (!num.empty()) {
                        int x = 0;
                        rect.push_back(fw::TryStrToInt(num, x) ? x : 0);
                    }
                    num.clear();
                } else {
                    num += c;
                }
            }
            while (rect.size() < 4) rect.push_back(0);
            Rectangle(l, rect[0], rect[1], rect[2], rect[3]);
            return;
        }
        const std::string upper = Upper(v);
        if (Contains(upper, ".BMP")) {
            OwnFile(l, upper, false);
            return;
        }
        if (Contains(upper, ".JPG") || Contains(upper, ".JPEG")) {
            if (Outside(l.Number, l.Section, l.Key, upper)) return;
            if (!files_.File(upper))
                Say(l.Number, l.Section, l.Key,
                    "image file \"" + skin::EscapeName(v) + "\" not found; no image");
            return;
        }
        Say(l.Number, l.Section, l.Key,
            "\"" + skin::EscapeName(v) +
                "\" is not an image (expected a ^, @, ~ or ! value, a rectangle list or a .BMP or .JPG "
                "file)");
    }

    // The section a section's PARENTCLASS leads to, or null where the chain stops (no key, an
    // empty or "?" value, the section itself, a section the skin lacks).
    const std::string* NextParent(const std::string& section) {
        const auto keys = values_.find(section);
        if (keys == values_.end()) return nullptr;
        const auto it = keys->second.find("PARENTCLASS");
        if (it == keys->second.end()) return nullptr;
        const std::string& next = it->second.second;
        if (next.empty() || next == "?" || next == section) return nullptr;
        const auto there = sectionLine_.find(next);
        return there == sectionLine_.end() ? nullptr : &there->first;
    }

    // The loops of the PARENTCLASS chains, each by the section where it is reported (its section
    // that comes first in the file) and its text. Every section is walked once: a walk stops at a
    // section an earlier walk passed, and a loop is a walk that comes back to a section of its own.
    std::map<std::string, std::string> Loops() {
        std::map<std::string, std::string> loops;
        enum class Mark : unsigned char { Walking, Done };
        std::map<std::string_view, Mark> marks;
        std::vector<const std::string*> walk;
        for (const auto& [start, line] : sectionLine_) {
            walk.clear();
            const std::string* cur = &start;
            while (cur != nullptr && marks.emplace(*cur, Mark::Walking).second) {
                walk.push_back(cur);
                cur = NextParent(*cur);
            }
            if (cur != nullptr && marks[*cur] == Mark::Walking) {
                // The loop is the walk from `cur` on; it is told at its section first in the file.
                const auto from = std::find(walk.begin(), walk.end(), cur);
                auto first = from;
                for (auto it = from; it != walk.end(); ++it)
                    if (sectionLine_[**it] < sectionLine_[**first]) first = it;
                std::string chain = **first;
                for (std::size_t n = 1; n <= static_cast<std::size_t>(walk.end() - from); ++n) {
                    auto it = first + static_cast<std::ptrdiff_t>(n);
                    if (it >= walk.end()) it -= walk.end() - from;
                    chain += " -> " + **it;
                }
                loops.emplace(**first, std::move(chain));
            }
            for (const std::string* s : walk) marks[*s] = Mark::Done;
        }
        return loops;
    }

    void Parents() {
        const std::map<std::string, std::string> loops = Loops();
        for (const Line& l : lines_) {
            if (!l.Key.empty() || sectionLine_[l.Section] != l.Number) continue;
            const std::string& section = l.Section;
            const auto own = values_[section].find("PARENTCLASS");
            if (own == values_[section].end()) continue;
            const auto& [number, parent] = own->second;
            if (parent.empty() || parent == "?") continue;
            if (parent == section) {
                Say(number, section, "PARENTCLASS", "names the section itself; ignored");
                continue;
            }
            if (sectionLine_.count(parent) == 0) {
                orphans_.push_back({number, section, parent});
                continue;
            }
            if (const auto loop = loops.find(section); loop != loops.end())
                Say(number, section, "PARENTCLASS",
                    "the chain loops (" + skin::EscapeName(loop->second) +
                        "); keys missing on it are absent");
        }
    }

    // Every text colour with the background it is written on (COLOR with FONTCOLOR, and HOTCOLOR
    // with HOTFONTCOLOR where the section has a hot state), as the loader resolves them: the
    // section's own value, else its parents', else the default (white background, black text).
    // A pair less legible than body text needs is reported where the section writes one of the two.
    void LowContrastPairs() {
        struct Pair {
            const char* Back;
            const char* Text;
            bool Hot;
        };
        static constexpr Pair kPairs[] = {{"COLOR", "FONTCOLOR", false}, {"HOTCOLOR", "HOTFONTCOLOR", true}};
        constexpr int kWhite = 0xFFFFFF, kBlack = 0;
        // Where a key's value comes from: the section itself or the first parent up the chain that
        // holds it (a chain that loops or names no section ends there).
        struct Found {
            const std::pair<int, std::string>* Value = nullptr;
            std::string Section;
        };
        // Every section a walk passes takes the walk's answer, so a long chain is walked once per
        // key, not once per section (a section further up answers the same way from there on).
        std::map<std::string, std::map<std::string, Found>> known;  // key -> section -> answer
        auto resolve = [&](const std::string& section, const std::string& key) {
            std::map<std::string, Found>& answers = known[key];
            std::vector<std::string> walked;
            std::set<std::string> passed;
            Found result;
            for (std::string cur = section; !cur.empty() && passed.insert(cur).second;) {
                if (const auto k = answers.find(cur); k != answers.end()) {
                    result = k->second;
                    break;
                }
                walked.push_back(cur);
                const auto sec = values_.find(cur);
                if (sec == values_.end()) break;
                if (const auto it = sec->second.find(key); it != sec->second.end()) {
                    result = Found{&it->second, cur};
                    break;
                }
                const auto parent = sec->second.find("PARENTCLASS");
                if (parent == sec->second.end() || parent->second.second == "?") break;
                cur = parent->second.second;
            }
            for (const std::string& s : walked) answers.emplace(s, result);
            return result;
        };
        for (const auto& entry : values_) {
            const std::string& section = entry.first;  // named, not bound: the lambdas below use it
            // A section the library never reads has its one notice already.
            if (sectionLine_.count(section) == 0 || ignored_.count(section) != 0) continue;
            int states = 4;
            if (const Found st = resolve(section, "STATES"); st.Value != nullptr)
                fw::TryStrToInt(st.Value->second, states);
            for (const Pair& p : kPairs) {
                if (p.Hot && states < 2) continue;
                const Found back = resolve(section, p.Back), text = resolve(section, p.Text);
                const bool ownBack = back.Value != nullptr && back.Section == section;
                const bool ownText = text.Value != nullptr && text.Section == section;
                if (!ownBack && !ownText) continue;  // the pair is the parent's (or all defaults)
                int b = kWhite, t = kBlack;
                if (back.Value != nullptr && !fw::TryStrToInt(back.Value->second, b)) b = kWhite;
                if (text.Value != nullptr && !fw::TryStrToInt(text.Value->second, t)) t = kBlack;
                if (b < 0 || t < 0) continue;  // no colour: the painter takes another
                const double ratio = skin::ContrastRatio(static_cast<fw::TColor>(b & 0xFFFFFF),
                                                         static_cast<fw::TColor>(t & 0xFFFFFF));
                if (ratio >= 4.5) continue;
                // Where one of the two is written in the section, the notice names the other as
                // the loader takes it.
                auto describe = [&](const Found& f, const char* key, bool isBack, int value) {
                    char v[16];
                    std::snprintf(v, sizeof v, "$%06X", static_cast<unsigned>(value & 0xFFFFFF));
                    const std::string what =
                        std::string(isBack ? "the background " : "the text colour ") + key;
                    if (f.Value == nullptr)
                        return std::string("the default ") + (isBack ? "background " : "text colour ") + v;
                    if (f.Section != section)
                        return what + " " + v + " of [" + skin::EscapeName(f.Section) + "]";
                    return what + " " + v;
                };
                char tail[64];
                std::snprintf(tail, sizeof tail, " gives a contrast of %.1f:1, less than 4.5:1", ratio);
                if (!ownBack && back.Value == nullptr) {
                    Say(sectionLine_[section], section, p.Back,
                        "missing; " + describe(back, p.Back, true, b) + " against " +
                            describe(text, p.Text, false, t) + tail);
                } else if (!ownText && text.Value == nullptr) {
                    Say(sectionLine_[section], section, p.Text,
                        "missing; " + describe(text, p.Text, false, t) + " against " +
                            describe(back, p.Back, true, b) + tail);
                } else {
                    const Found& at = ownText ? text : back;
                    Say(at.Value->first, section, ownText ? p.Text : p.Back,
                        describe(text, p.Text, false, t) + " against " + describe(back, p.Back, true, b) +
                            tail);
                }
            }
        }
    }

    SkinFiles& files_;
    std::vector<std::string>& out_;
    std::vector<Line> lines_;
    std::vector<std::pair<int, std::string>> said_;
    std::map<std::string, int> sectionLine_;
    std::map<std::string, int> unknownSections_;
    std::map<std::string, int> ignored_;  // unknown sections the library never reads
    struct Orphan {
        int Line;
        std::string Section, Parent;
        bool Told = false;
    };
    std::vector<Orphan> orphans_;  // sections whose PARENTCLASS names no section
    std::vector<std::tuple<int, const std::string*, const std::string*, std::string>> later_;
    std::map<const std::string*, std::size_t> laterDropped_;  // notices of `later_` without room
    std::size_t dropped_ = 0;                                 // notices without room
    std::optional<std::size_t> masterCause_;
    std::size_t piecesWithoutMaster_ = 0;
    int firstPieceLine_ = 0;
    std::map<std::string, std::map<std::string, std::pair<int, std::string>>> values_;
    bool haveMaster_ = false;
    int masterW_ = 0, masterH_ = 0;
    int masterDecodedW_ = 0, masterDecodedH_ = 0;
    std::int64_t declaredBytes_ = 0;  // the pixel memory the images decoded so far declare
};

}  // namespace

bool ResolveSkin(const std::string& arg, SkinSource& source, std::string& error) {
    std::string given = arg;
    while (given.size() > 1 && given.back() == '/') given.pop_back();
    std::error_code ec;
    fs::path path = fs::absolute(given, ec);
    if (ec || !fs::exists(path, ec)) {
        error = given + ": no such skin folder or file";
        return false;
    }
    path = path.lexically_normal();
    if (!path.has_filename()) path = path.parent_path();
    source = SkinSource{};
    source.Given = given;
    source.Folder = fs::is_directory(path, ec);
    source.Dir = path.parent_path().string();
    if (source.Folder) {
        source.Name = path.filename().string();
        if (!fs::exists(path / "Options.dat", ec)) {
            error = given + ": no Options.dat in the folder";
            return false;
        }
        return true;
    }
    if (path.extension() != ".tsz" || !fs::is_regular_file(path, ec)) {
        error = given + ": a skin is a folder or a \".tsz\" file";
        return false;
    }
    source.Name = path.stem().string();
    return true;
}

bool LoadSkin(const SkinSource& source, skin::TsSkinManager& manager) {
    // A folder is read even when a packed file of the same name lies beside it.
    skin::CoreState().UnPackedFirst = source.Folder;
    ClearLoadFailed();
    manager.SetSkinDirectory(source.Dir);
    manager.SetSkinName(source.Name);
    if (LoadFailed()) return false;
    if (!manager.Active() || manager.SkinGlobals() == nullptr || !manager.SkinGlobals()->SkinActive) {
        std::cerr << "skintool: " << source.Given << ": no skin description found\n";
        return false;
    }
    return true;
}

bool CheckSkin(const SkinSource& source, std::vector<std::string>& notices, std::string& error) {
    loadFailureTold = false;
    try {
        SkinFiles files(source);
        Checker(files, notices).Run();
        return true;
    } catch (const fw::Exception& e) {
        error = source.Given + ": " + e.Message();
    } catch (const std::exception& e) {
        error = source.Given + ": " + e.what();
    }
    return false;
}

void ClearLoadFailed() {
    loadFailed = false;
}

bool LoadFailed() {
    return loadFailed;
}

void SetLoadFailureTold(bool told) {
    loadFailureTold = told;
}

void InstallQuietHandlers() {
    skin::SetSkinNoticeHandler([](int kind, const std::string& text) {
        if (kind != 0) loadFailed = true;
        if (kind == 0 || !loadFailureTold) std::cerr << text << "\n";
    });
    skin::SetMessageDlgHandler([](const std::string& msg, skin::TMsgDlgType type, skin::TMsgDlgButtons, int) {
        if (type == skin::mtError) loadFailed = true;
        if (type != skin::mtError || !loadFailureTold) std::cerr << msg << "\n";
        return static_cast<int>(skin::mrOk);
    });
}

}  // namespace skintool
