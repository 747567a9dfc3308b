#pragma once
// Fixed coverage maps of the small circle outlines that dominate user
// interface drawing: radii 1.5, 2, 2.5, 3, 3.5 and 4, each anti-aliased and
// aliased. [any thread] constant data.
#include <cstdint>

// The map of a circle of exactly this radius, size x size bytes (size = 2 x
// radius + 1) with rows size bytes apart, or null for any other radius.
const uint8_t* RAS_SmallCircleMap(float radius, bool antialias, int* size);
