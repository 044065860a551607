#include "progress/paraekle.h"

#include "progress/ServiceHooks.h"

#include "progress/Keys.h"
#include "progress/TimeDown.h"

void paraekle::onStart() {
    startRoutine("delay", delay());
    keys::Coins.add(1000);
    // A shared finish panel cannot wire each level's own countdown: unwired, it stops the
    // scene's running one.
    TimeDown* countdown = sure ? sure : TimeDown::instance;
    if (countdown) countdown->setEnabled(false);
    // Every win passes here, so here the game services hear of it.
    ServiceHooks::won();
}

void paraekle::onFrame() {
    if (para) para->text = std::to_string(keys::Coins.get()) + "$";
}

hy::Routine paraekle::delay() {
    co_await hy::wait(1);
    if (paras) paras->setActive(true);
}

HY_REGISTER(paraekle) {
    t.field("para", &paraekle::para).field("paras", &paraekle::paras).field("sure", &paraekle::sure);
}
