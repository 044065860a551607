/*
 * Each handler sets a fixed quality level, 2, 1 or 0, without writing it to the preference store.
 */
#include "presentation/kontrol.h"

HY_REGISTER(kontrol) {
    t.field("bir", &kontrol::bir)
        .handler("yuksek", &kontrol::yuksek)
        .handler("orta", &kontrol::orta)
        .handler("lows", &kontrol::lows);
}

void kontrol::yuksek() {
    hy::setQualityLevel(2);
}

void kontrol::orta() {
    hy::setQualityLevel(1);
}

void kontrol::lows() {
    hy::setQualityLevel(0);
}
