// chain.cpp - chain walk with loop and length limits.
#include "panel/chain.h"

#include <unordered_map>

// Follows the links from the first list entry. On failure `chain` keeps the elements gathered so
// far; `problem` is written only then.
bool walk_chain(const GaugeDescriptor& gauge, std::vector<Element*>* chain, std::string* problem) {
    chain->clear();
    if (!gauge.element_list || !gauge.element_list[0]) {
        *problem = "the gauge has no elements (empty element list)";
        return false;
    }
    std::unordered_map<const Element*, size_t> index_of;
    for (Element* e = gauge.element_list[0]; e; e = next_element(e)) {
        // Tested before the loop check, so a loop of exactly kMaxElements elements is reported as
        // too long.
        if (chain->size() >= static_cast<size_t>(kMaxElements)) {
            *problem = "the element chain runs past " + std::to_string(kMaxElements) + " elements";
            return false;
        }
        auto seen = index_of.find(e);
        // For A, B, C and back to B, chain holds 3, so element 2 leads back to element 1.
        if (seen != index_of.end()) {
            *problem = "the element chain loops: element " + std::to_string(chain->size() - 1) +
                       " leads back to element " + std::to_string(seen->second);
            return false;
        }
        index_of[e] = chain->size();
        chain->push_back(e);
    }
    return true;
}

const char* kind_name(uint32_t kind) {
    // Indexed by kind, so the order must match kKindFields.
    static const char* const kNames[] = {"StaticImage", "Needle", "String", "Slider", "Icon", "MovingImage", "Sprite"};
    return kind < 7 ? kNames[kind] : "unknown";
}
