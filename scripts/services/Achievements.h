// The twelve achievement components: each sits in the scene of its milestone
// and reports its achievement once, as soon as that scene (or the page it is
// on) starts. A scene may preset the flag to true to keep one quiet. One
// class template over a table of members; each member carries its flag
// under its own name and is a type of its own in the registry.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "services/QuorleDemo.h"

template <class Member>
class AchievementOf : public engine::Component, public Member {
public:
  using Traits = Member;
  std::string levelToLoad;  // kept for the scenes that name it

  void onStart() override {
    bool& reported = this->*Member::flagMember();
    if (reported) return;
    reported = true;
    Member::report();
  }
};

// One member: its registered name, its flag's name and the flag, and its report.
#define GAME_ACHIEVEMENT_MEMBER(Class, Flag, Report, Number)  \
  struct Class##Member {                                      \
    static constexpr const char* name = #Class;               \
    static constexpr const char* flagName = #Flag;            \
    static constexpr int number = Number;                     \
    bool Flag = false;                                        \
    static auto flagMember() { return &Class##Member::Flag; } \
    static void report() { QuorleDemo::Report(); }            \
  };                                                          \
  using Class = AchievementOf<Class##Member>;                 \
  extern template class AchievementOf<Class##Member>;

GAME_ACHIEVEMENT_MEMBER(AchievementLevel2, nameLevel2Comp, Level_2DoneAchievement, 1)
GAME_ACHIEVEMENT_MEMBER(AchievementLevel4, nameLevel4Comp, Level_4DoneAchievement, 2)
GAME_ACHIEVEMENT_MEMBER(AchievementLevel6, nameLevel6Comp, Level_6DoneAchievement, 3)
GAME_ACHIEVEMENT_MEMBER(AchievementLevel7, nameLevel7Comp, Level_7DoneAchievement, 4)
GAME_ACHIEVEMENT_MEMBER(AchievementLevel8, nameLevel8Comp, Level_8DoneAchievement, 5)
GAME_ACHIEVEMENT_MEMBER(AchievementLevelDervo, nameLevelDervoComp, Level_DervoDoneAchievement, 6)
GAME_ACHIEVEMENT_MEMBER(AchievementLevelGhorpad, nameLevelGhorpadComp, Level_GhorpadDoneAchievement, 7)
GAME_ACHIEVEMENT_MEMBER(AchievementLevelPelmar, nameLevelPelmarComp, Level_PelmarDoneAchievement, 8)
GAME_ACHIEVEMENT_MEMBER(Achievement9, nameLevel2Comp, Level_Mwlevel7Achievement, 9)
GAME_ACHIEVEMENT_MEMBER(Achievement10, nameLevel2Comp, Level_Mwlevel14Achievement, 10)
GAME_ACHIEVEMENT_MEMBER(Achievement11, nameLevel2Comp, Level_Mwlevel21Achievement, 11)
GAME_ACHIEVEMENT_MEMBER(Achievement12, nameLevel2Comp, Level_MwlevelendAchievement, 12)

#undef GAME_ACHIEVEMENT_MEMBER
