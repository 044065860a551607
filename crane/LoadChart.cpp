#include "crane/LoadChart.h"

#include <algorithm>
#include <limits>

float LoadChart::tippingLoad(float x, float z) const {
    float least = std::numeric_limits<float>::infinity();
    // Each edge the hook lies beyond: the carrier's moment inside it over the load's lever.
    auto edge = [&](float past, float inside) {
        if (past > 1e-3f) least = std::min(least, mass * std::max(inside, 0.0f) / past);
    };
    edge(x - maxX, maxX - comX);
    edge(minX - x, comX - minX);
    edge(z - maxZ, maxZ - comZ);
    edge(minZ - z, comZ - minZ);
    return least;
}

float LoadChart::ratedLoad(float x, float z) const {
    float share = onOutriggers ? 0.85f : 0.75f;
    return std::min(share * tippingLoad(x, z), topLoad);
}
