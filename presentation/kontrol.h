/*
 * Declares a scene script with three handlers for choosing the graphics quality.
 */
#pragma once
// Graphics quality buttons.

#include "platform/core/Registry.h"
#include "platform/render/Render.h"

class kontrol : public hy::Behaviour {
    HY_TYPE(kontrol)
  public:
    hy::Material* bir = nullptr;

    void yuksek();
    void orta();
    void lows();
};
