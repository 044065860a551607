#pragma once
// Shows the level group that the series' level index key names when the scene starts, for
// any series: the key is a scene field.

#include "platform/core/Registry.h"

#include <string>
#include <vector>

class SeriesLevelLoader : public hy::Behaviour {
    HY_TYPE(SeriesLevelLoader)
  public:
    std::vector<hy::SceneObject*> Levels; // level groups; entry i is level index i
    std::string levelKey;                 // the series' level index key ("TruckLevelIDkepce")

    void onStart() override;

  protected:
    // The level list, the one field of the series' own loader types (their key is fixed).
    template <class C> static void registerLevels(hy::TypeBuilder<C>& t) {
        t.field("Levels", static_cast<std::vector<hy::SceneObject*> C::*>(&SeriesLevelLoader::Levels));
    }
};
