#pragma once
// Rewarded offers through the ad manager: coins, two more minutes, or skipping
// the current truck or forklift level, each granted only when the video earned
// its reward.

#include "platform/core/Registry.h"
#include "platform/ui/Ui.h"

#include "platform/ui/Ui.h"

#include <memory>
#include <string>

class lovinreward : public hy::Behaviour {
    HY_TYPE(lovinreward)
  public:
    hy::Button* rreward = nullptr;
    hy::SceneObject* notifwarn = nullptr;
    // Says what an offer did: no video ready, closed early, or what was granted (optional).
    hy::Text* status = nullptr;

    void onStart() override;
    void RewardCoin();
    void RewardTime();
    void RewardSkiip();
    void RewardSkiip2();

  private:
    void coinreward(bool earned);
    void timereward(bool earned);
    void skipreward(bool earned);
    void skipreward2(bool earned);
    void offer(void (lovinreward::*callback)(bool));
    void say(const std::string& text);
    // The callback may come after this offer's scene has gone.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
