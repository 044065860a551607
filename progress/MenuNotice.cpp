/*
 * Show refills the countdown, so a second call replaces the text and gives it the full time again.
 */
#include "progress/MenuNotice.h"

#include "platform/core/Scene.h"

HY_REGISTER(MenuNotice) {
    t.field("label", &MenuNotice::label)
        .field("seconds", &MenuNotice::seconds)
        .handler("Show", &MenuNotice::Show)
        .handler("Hide", &MenuNotice::Hide);
}

void MenuNotice::Show(std::string text) {
    if (label) label->text = std::move(text);
    left = seconds;
    object().setActive(true);
}

void MenuNotice::Hide() {
    object().setActive(false);
}

void MenuNotice::onFrame() {
    left -= hy::time().unscaledDelta();
    // The small margin stops a rounding remainder from holding the notice for another frame.
    if (left <= 1e-6f) Hide();
}
