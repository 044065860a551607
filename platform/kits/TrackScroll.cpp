#include "platform/kits/TrackScroll.h"

#include <cmath>

namespace hy {

void TrackScroll::onStart() {
    last_ = transform().position();
}

void TrackScroll::onLateFrame() {
    Vec3 p = transform().position();
    float d = dot(p - last_, transform().forward());
    last_ = p;
    if (!material || linkLength <= 0) return;
    // Relative to the machine the ground runs backwards under the lower run, against the
    // loop's texture direction there; kept within one repeat so it never loses precision.
    material->textureOffset.x = std::fmod(material->textureOffset.x + d / linkLength, 1.0f);
}

HY_REGISTER(TrackScroll) {
    t.field("material", &TrackScroll::material).field("linkLength", &TrackScroll::linkLength);
}

} // namespace hy
