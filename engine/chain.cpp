// chain.cpp - chain walk with loop and length limits.
#include "engine/chain.h"

#include <unordered_map>

bool walk_chain(const GaugeDescriptor& gauge, std::vector<Element*>* chain, std::string* problem,
                const ReadableTest& readable) {
    chain->clear();
    // Without a test every address counts as readable.
    const auto can_read = [&](const void* p, size_t bytes) { return !readable || readable(p, bytes); };
    if (gauge.element_list && !can_read(gauge.element_list, sizeof(Element*))) {
        *problem = "the gauge's element list lies outside the module";
        return false;
    }
    // This reads the list's first entry, so it has to follow the readability check above.
    if (!gauge.element_list || !gauge.element_list[0]) {
        *problem = "the gauge has no elements (empty element list)";
        return false;
    }
    // Position of each element passed, to detect a loop and name where it leads.
    std::unordered_map<const Element*, size_t> index_of;
    for (Element* e = gauge.element_list[0]; e;) {
        if (!can_read(e, sizeof(Element))) {
            *problem = chain->empty() ? "the gauge's first element lies outside the module"
                                      : "element " + std::to_string(chain->size() - 1) +
                                            " leads to an element outside the module";
            return false;
        }
        // Checked here because next_element below follows this list.
        if (e->next_elements && !can_read(e->next_elements, sizeof(Element*))) {
            *problem = "element " + std::to_string(chain->size()) + ": its next_elements lies outside the module";
            return false;
        }
        // A chain of exactly kMaxElements passes; one more element is refused. On this and the
        // other failures inside the loop, the chain keeps the elements walked so far.
        if (chain->size() >= static_cast<size_t>(kMaxElements)) {
            *problem = "the element chain runs past " + std::to_string(kMaxElements) + " elements";
            return false;
        }
        // If element 1 points back to element 0, the chain holds two elements here, and the
        // message says element 1 leads back to element 0.
        auto seen = index_of.find(e);
        if (seen != index_of.end()) {
            *problem = "the element chain loops: element " + std::to_string(chain->size() - 1) +
                       " leads back to element " + std::to_string(seen->second);
            return false;
        }
        index_of[e] = chain->size();
        chain->push_back(e);
        e = next_element(e);
    }
    return true;
}
