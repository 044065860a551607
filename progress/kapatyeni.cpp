#include "progress/kapatyeni.h"

#include "platform/core/Scene.h"
#include "progress/Keys.h"

HY_REGISTER(kapatyeni) {
    t.field("W1P", &kapatyeni::W1P).handler("kapat", &kapatyeni::kapat).handler("ac", &kapatyeni::ac);
}

void kapatyeni::onStart() {
    W1P = hy::findAllWithTag(tags::bilgi);
    startRoutine("numara", numara());
}

hy::Routine kapatyeni::numara() {
    co_await hy::wait(5);
    // Objects hidden before now are not found again, so a later `ac` cannot show them.
    W1P = hy::findAllWithTag(tags::bilgi);
}

void kapatyeni::kapat() {
    for (hy::SceneObject* o : W1P)
        if (o) o->setActive(false);
}

void kapatyeni::ac() {
    for (hy::SceneObject* o : W1P)
        if (o) o->setActive(true);
}
