/*
 * Answers questions about a loaded skin: where a section, image or pattern sits in its array, and
 * how wide the border pieces of an image are. Look-ups with inheritance take two steps:
 * ParentChain lists the section and its ancestors by name, then FindInChain scans an item array
 * once and keeps the match from the nearest section. Both work on the live arrays, so a returned
 * index holds only while those arrays keep their order. A failed look-up gives -1 or null, and a
 * missing image has width 0.
 */
#include "skin/core/skin_arrays.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/graphics/graphics.h"

namespace skin {

TsSkinArrays::TsSkinArrays() = default;
TsSkinArrays::~TsSkinArrays() = default;

// ---- Look-ups -----------------------------------------------------------------------------------

int TsSkinArrays::GetSkinIndex(const std::string& name) const {
    for (std::size_t i = 0; i < Sections.size(); ++i)
        if (Sections[i].SectionName == name) return static_cast<int>(i);
    return -1;
}

// Needs the general facts to exist as well as an index in range, unlike SectionAt, which checks
// the range only.
bool TsSkinArrays::IsValidSkinIndex(int index) const {
    return skinGlobals_ && index >= 0 && index < static_cast<int>(Sections.size());
}

bool TsSkinArrays::IsValidImgIndex(int index) const {
    return index >= 0 && index < static_cast<int>(Masks.size());
}

TsGeneralData* TsSkinArrays::SectionAt(int index) {
    return index >= 0 && index < static_cast<int>(Sections.size())
               ? &Sections[static_cast<std::size_t>(index)]
               : nullptr;
}

const TsGeneralData* TsSkinArrays::SectionAt(int index) const {
    // The cast is harmless because the other overload only reads the array; the result is const
    // again for the caller.
    return const_cast<TsSkinArrays*>(this)->SectionAt(index);
}

TsMaskData* TsSkinArrays::MaskAt(int index) {
    return index >= 0 && index < static_cast<int>(Masks.size()) ? &Masks[static_cast<std::size_t>(index)]
                                                                : nullptr;
}

const TsMaskData* TsSkinArrays::MaskAt(int index) const {
    return const_cast<TsSkinArrays*>(this)->MaskAt(index);
}

namespace {

// The sections a lookup with inheritance visits: the section given, then its PARENTCLASS, and so on
// while the parent exists, is not empty and does not name the section itself; a chain that comes
// back to a section it passed ends there. The first steps find parents by a plain search; a
// longer chain switches to a table of names, so a lookup costs time in proportion to the arrays.
std::vector<std::string> ParentChain(const TsSkinArrays& sm, int index, const std::string& section) {
    constexpr std::size_t kPlainSteps = 8;
    std::vector<std::string> chain;
    std::unordered_map<std::string, int> byName;
    std::unordered_set<std::string> visited;
    std::string name = section;
    const std::size_t count = sm.Sections.size();
    // A negative index gives an empty chain, so the caller finds nothing even if the section name
    // has items of its own.
    while (index >= 0 && !name.empty()) {
        if (chain.size() < kPlainSteps) {
            if (std::find(chain.begin(), chain.end(), name) != chain.end()) break;
        } else {
            // The set is filled on the first long step with the names collected so far, so a cycle
            // back to an early section is still noticed.
            if (visited.empty()) visited.insert(chain.begin(), chain.end());
            if (!visited.insert(name).second) break;
        }
        // The name goes in before the index is checked against the array, so an index past the end
        // still searches the given section, just without ancestors.
        chain.push_back(name);
        if (index >= static_cast<int>(count)) break;
        const std::string& parent = sm.SectionAt(index)->ParentClass;
        if (parent.empty() || parent == name) break;
        if (chain.size() < kPlainSteps) {
            // An unknown parent gives -1, which ends the loop before that parent's name is added.
            index = sm.GetSkinIndex(parent);
        } else {
            // emplace keeps the first of several sections with the same name, the same one
            // GetSkinIndex would return.
            if (byName.empty())
                for (std::size_t i = 0; i < count; ++i)
                    byName.emplace(sm.Sections[i].SectionName, static_cast<int>(i));
            const auto it = byName.find(parent);
            index = it == byName.end() ? -1 : it->second;
        }
        name = parent;
    }
    return chain;
}

// The first item of the earliest section of the chain that has one: one pass over the items.
template <typename Items, typename Accept>
int FindInChain(const std::vector<std::string>& chain, const Items& items, const std::string& keyName,
                Accept accept) {
    if (chain.empty()) return -1;
    std::unordered_map<std::string, std::size_t> position;
    // The table is built only for chains longer than 8 names; shorter ones are searched directly
    // below.
    if (chain.size() > 8)
        for (std::size_t p = chain.size(); p-- > 0;) position[chain[p]] = p;
    std::size_t best = chain.size();
    int found = -1;
    // Position 0 is the section itself and cannot be beaten, so the scan stops there. With chain
    // A, B and matching items B at 0 and A at 3, found goes from 0 to 3 and the loop ends.
    for (std::size_t i = 0; i < items.size() && best > 0; ++i) {
        const auto& item = items[i];
        if (item.KeyName != keyName || !accept(item)) continue;
        std::size_t p = chain.size();
        if (position.empty()) {
            p = static_cast<std::size_t>(std::find(chain.begin(), chain.end(), item.SectionName) -
                                         chain.begin());
        } else if (const auto it = position.find(item.SectionName); it != position.end()) {
            p = it->second;
        }
        // The strict comparison keeps the first item of a section when the key occurs twice, and
        // rejects items outside the chain, whose position equals the chain's size.
        if (p < best) {
            best = p;
            found = static_cast<int>(i);
        }
    }
    return found;
}

}  // namespace

int TsSkinArrays::GetMaskIndex(int skinIndex, const std::string& skinSection,
                               const std::string& keyName) const {
    return FindInChain(ParentChain(*this, skinIndex, skinSection), Masks, keyName,
                       [](const TsMaskData&) { return true; });
}

int TsSkinArrays::GetMaskIndex(const std::string& skinSection, const std::string& keyName) const {
    if (skinSection.empty()) return -1;
    for (std::size_t i = 0; i < Masks.size(); ++i)
        if (Masks[i].SectionName == skinSection && Masks[i].KeyName == keyName) return static_cast<int>(i);
    return -1;
}

int TsSkinArrays::GetTextureIndex(int skinIndex, const std::string& skinSection,
                                  const std::string& keyName) const {
    if (Masks.empty()) return -1;
    // An image of another kind under the same key does not hide a texture further up: it is
    // skipped and the ancestors still count.
    return FindInChain(ParentChain(*this, skinIndex, skinSection), Masks, keyName,
                       [](const TsMaskData& m) { return m.ImgType == itisaTexture; });
}

int TsSkinArrays::GetPatternIndex(int skinIndex, const std::string& skinSection,
                                  const std::string& keyName) const {
    if (Patterns.empty()) return -1;
    return FindInChain(ParentChain(*this, skinIndex, skinSection), Patterns, keyName,
                       [](const TsPatternData&) { return true; });
}

int TsSkinArrays::MaskWidthLeft(int maskIndex) {
    TsMaskData* m = MaskAt(maskIndex);
    if (m == nullptr) return 0;
    // Written back to the record, because WidthOfImage returns 0 for an image with no frames; this
    // is why the method is not const.
    if (m->ImageCount == 0) m->ImageCount = 1;
    // The side's own width wins, then the common border width, then a whole frame. WL 0 and
    // BorderWidth 4 give 4.
    if (m->WL >= 1) return m->WL;
    if (m->BorderWidth >= 1) return m->BorderWidth;
    return WidthOfImage(*m);
}

int TsSkinArrays::MaskWidthTop(int maskIndex) const {
    const TsMaskData* m = MaskAt(maskIndex);
    if (m == nullptr) return 0;
    if (m->WT >= 1) return m->WT;
    if (m->BorderWidth >= 1) return m->BorderWidth;
    // With no border width set, the piece is one full row high, not the height of the whole image
    // with its mask rows.
    return HeightOfImage(*m);
}

int TsSkinArrays::MaskWidthRight(int maskIndex) const {
    const TsMaskData* m = MaskAt(maskIndex);
    if (m == nullptr) return 0;
    if (m->WR >= 1) return m->WR;
    if (m->BorderWidth >= 1) return m->BorderWidth;
    return WidthOfImage(*m);
}

int TsSkinArrays::MaskWidthBottom(int maskIndex) const {
    const TsMaskData* m = MaskAt(maskIndex);
    if (m == nullptr) return 0;
    if (m->WB >= 1) return m->WB;
    if (m->BorderWidth >= 1) return m->BorderWidth;
    return HeightOfImage(*m);
}

}  // namespace skin
