#pragma once
// What the power panel needs of the crane. The crane's scripts are built on the vehicles
// (they read the key bindings and the carrier), so the panel cannot include them; it reaches
// them through these, and the crane's controller and instrument panel implement them.

#include "platform/core/Object.h"

// The crane's controls: crane mode on or off, and whether the hook is stowed.
class CraneModeLink : public hy::Behaviour {
  public:
    // The crane answers its controls while crane mode is on.
    virtual void setCraneMode(bool on) = 0;
    // The hook rests in its stowed place (crane mode may then be switched by key).
    virtual bool hookStowed() const = 0;
};

// The crane's instrument panel, turned with the crane's engine and mode.
class CranePanelLink : public hy::Behaviour {
  public:
    virtual void PanelCrane() = 0;
    virtual void IconPanelCrane() = 0;
    virtual void StartCraneText() = 0;
};
