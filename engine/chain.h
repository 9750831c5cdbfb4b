// chain.h - walking a gauge's element chain safely.
//
// The chain starts at the descriptor's element list and follows the first
// entry of each element's next_elements. A chain that comes back to an
// element it has passed, or runs past kMaxElements, is refused. With a
// `readable` test (the host passes "lies inside the module's image", since
// every record is static module data) a list or element elsewhere is
// refused before it is read.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "interface/element_kinds.h"
#include "interface/module.h"

constexpr int kMaxElements = 4096;

using ReadableTest = std::function<bool(const void* address, size_t bytes)>;

// The elements in chain order; false with *problem set on a loop, an
// over-long chain, an empty element list, or a list or element header that
// `readable` (when given) refuses.
bool walk_chain(const GaugeDescriptor& gauge, std::vector<Element*>* chain, std::string* problem,
                const ReadableTest& readable = nullptr);

