#pragma once
// Makes its material the scene's sky when it starts.

#include "platform/core/Registry.h"
#include "platform/render/Render.h"

class skys : public hy::Behaviour {
    HY_TYPE(skys)
  public:
    hy::Material* bulut = nullptr;

    void onStart() override;
};
