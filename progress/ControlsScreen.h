#pragma once
// The controls screen of a level (reached from the pause panel): lists every binding of the
// vehicles in the scene with its key and pad button, a page of rows at a time; a row's
// button takes the next key pressed as its new key (Escape gives up), warns when another
// binding uses that key too, and the player's choices are kept in the settings folder
// (platform/input/Controls.h) when saved. Reset puts the scene's own keys back.

#include "platform/core/Registry.h"
#include "platform/input/Input.h"
#include "platform/ui/Ui.h"

#include <string>
#include <vector>

class ControlsScreen : public hy::Behaviour {
    HY_TYPE(ControlsScreen)
  public:
    hy::SceneObject* panel = nullptr;     // shown while the screen is open
    std::vector<hy::Text*> rows;          // one label per row of a page
    std::vector<hy::SceneObject*> change; // the row's change button (hidden on an empty row)
    hy::Text* page = nullptr;             // "2 / 5"
    hy::Text* notice = nullptr;           // what to do now, clashes, saved

    void onFrame() override;

    void Open();
    void Close();
    void Rebind(int row);
    void NextPage();
    void PrevPage();
    void ResetDefaults();
    void Save();
    void Refresh();

    // Where the settings are written; "" for the player's settings folder (tests set one).
    std::string file;
    // What a row calls a binding, "Type.field=Words" ("KeyController.handBrake=Hand brake");
    // a binding without one shows its field's name.
    std::vector<std::string> labels;
    std::string labelOf(const std::string& id, const std::string& field) const;

  private:
    int page_ = 0;
    int waiting_ = -1; // the binding (index into the list) that takes the next key
};
