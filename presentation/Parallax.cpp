#include "presentation/Parallax.h"

#include "platform/core/Scene.h"
#include "platform/render/Render.h"

HY_REGISTER(Parallax) {
    t.field("speed", &Parallax::speed).field("start", &Parallax::start).field("offset", &Parallax::offset);
}

void Parallax::onFrame() {
    // The scaled clock, so the picture stands still while the game is paused.
    offset.x = start + float(hy::time().sinceStart()) * speed;
    if (auto* picture = object().get<hy::MeshRenderer>())
        if (picture->material) picture->material->textureOffset = offset;
}
