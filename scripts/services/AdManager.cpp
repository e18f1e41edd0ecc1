#include "services/AdManager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/per_engine.h"
#include "engine/core/random.h"
#include "engine/core/registry.h"
#include "engine/services/ads.h"
#include "flow/Goal.h"
#include "persistence/SaveManager.h"
#include "progress/CurrentLevel.h"
#include "services/AdRewardHook.h"
#include "services/AdvoraExample.h"
#include "services/OvatoAds.h"

engine::Handle<AdManager> AdManager::instance;
const engine::PerEngine kAdManagerInstanceReset(AdManager::instance);

namespace {

engine::Registration<AdManager> registration("AdManager", [](auto& t) {
  t.op("OnClickCoins", &AdManager::OnClickCoins)
      .op("OnClickSkip", &AdManager::OnClickSkip)
      .op("OnAdComplete", &AdManager::OnAdComplete)
      .op("OnCoinsAdComplete", &AdManager::OnCoinsAdComplete)
      .op("OnSkipAdComplete", &AdManager::OnSkipAdComplete);
});

constexpr int kDrawAbove = 50;  // draws 51 to 99 go to the mobile network

Orlu::Data::SaveManager* save() { return Orlu::Data::SaveManager::Instance.get(); }

}  // namespace

AdManager::Network AdManager::chooseNetwork(bool ovato, bool advora, int draw) {
  if (ovato && advora) return draw > kDrawAbove ? Network::Advora : Network::Ovato;
  if (ovato) return Network::Ovato;
  if (advora) return Network::Advora;
  return Network::None;
}

bool AdManager::levelRunning() { return CurrentLevel::inScene() && static_cast<bool>(Goal::instance); }

void AdManager::onCreate() {
  if (instance) {
    duplicate = true;
    engine().destroy(&object());
    return;
  }
  instance = this;
  engine().dontDestroyOnLoad(object());
  engine::Handle<AdManager> self(this);
  AdRewardHook::onAdComplete = [self] {
    if (self) self->OnAdComplete();
  };
}

void AdManager::onDestroy() {
  if (duplicate || instance.get() != this) return;
  AdRewardHook::onAdComplete = nullptr;
}

bool AdManager::ovatoReady() {
  auto* services = engine::Ads::of(engine());
  return OvatoAds::instance && services && services->video().isReady();
}

bool AdManager::advoraLoaded() {
  return AdvoraExample::instance && AdvoraExample::instance->rewardBasedVideo &&
         AdvoraExample::instance->rewardBasedVideo->isLoaded();
}

void AdManager::OnClickCoins() {
  auto* s = save();
  if (!s) return;
  s->state.adId = coinsAd;
  s->UpdateStats();
  SelectAndShowAd();
}

void AdManager::OnClickSkip() {
  auto* s = save();
  if (!s) return;
  // Away from a level there is nothing to skip, and no video to sit through for it.
  if (!levelRunning()) {
    engine::Log::info("skip reward asked for with no level running: no video");
    return;
  }
  s->state.adId = skipAd;
  s->UpdateStats();
  if (ovatoReady()) OvatoAds::instance->ShowAd("");
}

void AdManager::SelectAndShowAd() {
  const bool ovato = ovatoReady();
  const bool advora = advoraLoaded();
  // Drawn only when there is a choice to make, so other draws keep their place in the sequence.
  const int draw = ovato && advora ? engine::Random::range(0, 100) : 0;
  switch (chooseNetwork(ovato, advora, draw)) {
    case Network::Advora: AdvoraExample::instance->ShowRewardVideo(); break;
    case Network::Ovato: OvatoAds::instance->ShowAd(""); break;
    case Network::None: break;
  }
}

void AdManager::OnAdComplete() {
  auto* s = save();
  if (!s) return;
  if (s->state.adId == coinsAd) OnCoinsAdComplete();
  else if (s->state.adId == skipAd) OnSkipAdComplete();
}

void AdManager::OnCoinsAdComplete() {
  auto* s = save();
  if (!s) return;
  s->state.coins += coinsReward;
  s->UpdateStats();
}

void AdManager::OnSkipAdComplete() {
  auto* s = save();
  if (!s) return;
  // The level may have been left while the video played: then the number
  // read would be a stale one and there is no goal to load the next level.
  if (!levelRunning()) {
    engine::Log::info("skip reward finished with no level running: nothing granted");
    return;
  }
  s->state.packSevenlevelUnlockedTill = CurrentLevel::instance->currentLevel + 1;
  s->UpdateStats();
  Goal::instance->SelectNlevel();
}
