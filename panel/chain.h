// chain.h - walking a gauge's element chain safely.
//
// The chain starts at the descriptor's element list and follows the first
// entry of each element's next_elements. A chain that comes back to an
// element it has passed, or runs past kMaxElements, is refused.
#pragma once

#include <string>
#include <vector>

#include "host/module.h"

constexpr int kMaxElements = 4096;

// The elements in chain order; false with *problem set on a loop, an
// over-long chain or an empty element list.
bool walk_chain(const GaugeDescriptor& gauge, std::vector<Element*>* chain, std::string* problem);

const char* kind_name(uint32_t kind);
