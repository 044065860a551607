#pragma once
// What the game tells the game services: a score and the achievements at each win, and the
// achievements that the store's progress has earned. Nothing here is sent while the player
// is signed out; the series scores are kept in the store all the same and go out at the
// next sign-in.

#include "progress/Keys.h"

#include <string>
#include <string_view>
#include <vector>

namespace games {

struct Series {
    const char* id;                  // board prefix: "truck" gives "truck_score" and "truck_time_0" ...
    const char* scene;               // the series' game scene
    keys::IntKey levelKey;           // its level index
    keys::IntKey countKey;           // its unlocked count
    keys::IntKey scoreKey;           // the series' points so far
    const char* moreScene = nullptr; // a further scene of the same series ("oyunmap2")
    // Levels of the series' game scene: the entries of its level loader's list, read from
    // the shipped scene file once (0, with one error line, when it cannot be read).
    int levels() const;
    // Levels with a time board: those of moreScene when it has more, else levels().
    int timeBoards() const;
    // Whether level i of the game scene is won by parking in a bay (the judge that
    // writes its stars); a delivery level writes none.
    bool starLevel(int i) const;
};

// The level list of a scene file: per level group, whether it holds a parking judge.
// Empty when the file cannot be read or has no level loader.
std::vector<bool> sceneLevels(const std::string& sceneFile);

const std::vector<Series>& series();
// The series whose game scene (or further scene) is `scene`, or null.
const Series* seriesOfScene(std::string_view scene);

// Points of one win: 1000, and 10 for every whole second under five minutes.
int winPoints(float seconds);
std::string scoreBoard(const Series& s);
std::string timeBoard(const Series& s, int level);

// A level of the active scene's series has been won (the level reward calls it): adds the
// win's points to the series score and, when signed in, submits the score, the level's
// time (from the scene's level timer) and the win achievements.
void reportWin();
// Unlocks what the store's progress has earned (second map, every star, series done, coins).
void reportProgress();
// After a sign-in: the series scores kept meanwhile, and reportProgress.
void syncAfterSignIn();

} // namespace games
