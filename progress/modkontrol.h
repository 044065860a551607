/*
 * Switches between buying and playing by the stored map2 flag, reread every frame, so a purchase
 * shows without an extra call.
 */
#pragma once
// The second map's buy and play buttons.

#include "platform/audio/Audio.h"
#include "platform/ui/Ui.h"

class modkontrol : public hy::Behaviour {
    HY_TYPE(modkontrol)
  public:
    // In coins; a balance of exactly 20000 is enough, while 19999 opens shopac instead.
    static constexpr int kPrice = 20000;

    hy::SceneObject* map2 = nullptr;
    hy::SceneObject* buy = nullptr;
    hy::Button* play = nullptr;
    hy::Text* para = nullptr;
    hy::AudioSource* ses = nullptr;
    hy::SceneObject* shopac = nullptr;

    void onStart() override;
    void onFrame() override;
    void guncelle();
    void buys();
};
