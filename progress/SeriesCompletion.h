#pragma once
// The completion screen of the forklift, tractor and crane series: Continue to the series'
// next level, Retry, Exit to the menu and the judge's helper toggle. One class; each series'
// type (successforklift, SuccessTraktor, successvinc) only names its keys and its rule.

#include "platform/core/Registry.h"
#include "platform/ui/Ui.h"
#include "progress/Keys.h"

#include <string>

class ParkingManager;

class SeriesCompletion : public hy::Behaviour {
  public:
    hy::Text* LoadingTXT = nullptr;
    ParkingManager* manager = nullptr; // found by the "Manager" tag at start
    std::string garageName = "Garage";

    void onStart() override;

    void Continue();
    void Retry();
    void Exit();
    void ActiveHelper();

  protected:
    // How Continue opens levels. WonCount: the count is the number of levels won (the select
    // screen opens one beyond it), so a win of level i makes it at least i + 1 and winning an
    // old level again opens nothing new. NextOfOpen: the count is the open levels; a win of
    // an open level opens the one after the next (as a bay win does).
    enum class Opening { WonCount, NextOfOpen };
    SeriesCompletion(const keys::IntKey& level, const keys::IntKey& count, Opening opening, bool retryNotice)
        : level_(&level), count_(&count), opening_(opening), retryNotice_(retryNotice) {}

    // The fields and handlers every series' type registers, in the order scenes see them.
    template <class C> static void registerShared(hy::TypeBuilder<C>& t);

  private:
    hy::Routine starting();
    template <class C, class M> static M C::*as(M SeriesCompletion::*m) { return m; }
    template <class C> static void (C::*handler(void (SeriesCompletion::*fn)()))() { return fn; }

    const keys::IntKey* level_;
    const keys::IntKey* count_;
    Opening opening_;
    bool retryNotice_; // Retry writes "Loading..." on LoadingTXT
};

template <class C> void SeriesCompletion::registerShared(hy::TypeBuilder<C>& t) {
    t.field("LoadingTXT", as<C>(&SeriesCompletion::LoadingTXT))
        .field("manager", as<C>(&SeriesCompletion::manager))
        .field("garageName", as<C>(&SeriesCompletion::garageName))
        .handler("Continue", handler<C>(&SeriesCompletion::Continue))
        .handler("Retry", handler<C>(&SeriesCompletion::Retry))
        .handler("Exit", handler<C>(&SeriesCompletion::Exit))
        .handler("ActiveHelper", handler<C>(&SeriesCompletion::ActiveHelper));
}
