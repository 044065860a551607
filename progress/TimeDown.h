#pragma once
// The level countdown, minutes:seconds down to 0:00 ("4:05"); its one instance is what rewarded
// offers extend.

#include "platform/core/Registry.h"
#include "platform/ui/Ui.h"

class TimeDown : public hy::Behaviour {
    HY_TYPE(TimeDown)
  public:
    ~TimeDown() override;

    hy::Text* _text = nullptr;
    hy::Text* _warn = nullptr;
    hy::SceneObject* failed = nullptr;
    hy::SceneObject* warning = nullptr;
    float seconds = 59;
    float minutes = 0;
    // The scene's countdown; null when none has started.
    static inline TimeDown* instance = nullptr;

    void onStart() override;
    void onFrame() override;
    void warn();
    void warnfal();

    // The time offers' grant: adds `m` minutes to the scene's countdown. A level this clock
    // lost by running out comes back (its failure panel hides and play goes on); a level
    // lost another way stays lost and gets nothing. Returns whether the minutes were added.
    static bool extend(float m);
    // Whether extend would add the minutes now.
    static bool canExtend();

  private:
    bool ranOut_ = false; // this clock lost the level
};
