/*
 * Instantiates the twelve achievement components and registers each under its own name during
 * static initialisation. The member struct supplies the name, flag and report, while AchievementOf
 * supplies the start logic, so one generic function can register them all. A scene's preset of the
 * flag has to be in place before onStart reads it, because a true flag stops the report.
 */
#include "services/Achievements.h"

#include "engine/core/registry.h"

// These match the header's extern template declarations, which keep other sources from
// instantiating the classes themselves. A member added to the header needs its line here and a
// registration below.
template class AchievementOf<AchievementLevel2Member>;
template class AchievementOf<AchievementLevel4Member>;
template class AchievementOf<AchievementLevel6Member>;
template class AchievementOf<AchievementLevel7Member>;
template class AchievementOf<AchievementLevel8Member>;
template class AchievementOf<AchievementLevelDervoMember>;
template class AchievementOf<AchievementLevelGhorpadMember>;
template class AchievementOf<AchievementLevelPelmarMember>;
template class AchievementOf<Achievement9Member>;
template class AchievementOf<Achievement10Member>;
template class AchievementOf<Achievement11Member>;
template class AchievementOf<Achievement12Member>;

namespace {

template <class A>
engine::Registration<A> registerAchievement() {
  return engine::Registration<A>(A::Traits::name, [](auto& t) {
    // The flag's field name is the member's own: Achievement9 to Achievement12 expose
    // nameLevel2Comp just as AchievementLevel2 does, but each on a separate type.
    t.field(A::Traits::flagName, A::Traits::flagMember()).field("levelToLoad", &A::levelToLoad);
  });
}

engine::Registration<AchievementLevel2> regLevel2 = registerAchievement<AchievementLevel2>();
engine::Registration<AchievementLevel4> regLevel4 = registerAchievement<AchievementLevel4>();
engine::Registration<AchievementLevel6> regLevel6 = registerAchievement<AchievementLevel6>();
engine::Registration<AchievementLevel7> regLevel7 = registerAchievement<AchievementLevel7>();
engine::Registration<AchievementLevel8> regLevel8 = registerAchievement<AchievementLevel8>();
engine::Registration<AchievementLevelDervo> regDervo = registerAchievement<AchievementLevelDervo>();
engine::Registration<AchievementLevelGhorpad> regGhorpad = registerAchievement<AchievementLevelGhorpad>();
engine::Registration<AchievementLevelPelmar> regPelmar = registerAchievement<AchievementLevelPelmar>();
engine::Registration<Achievement9> reg9 = registerAchievement<Achievement9>();
engine::Registration<Achievement10> reg10 = registerAchievement<Achievement10>();
engine::Registration<Achievement11> reg11 = registerAchievement<Achievement11>();
engine::Registration<Achievement12> reg12 = registerAchievement<Achievement12>();

}  // namespace
