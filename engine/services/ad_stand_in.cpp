/*
 * Imitates ad networks inside the game: loads are countdowns, full-screen ads are UI pages, and
 * results return through events or callbacks. One shared Impl holds the state, and the ad objects
 * reach it through weak pointers. Ads::afterUpdate calls step, which delivers queued answers,
 * advances loads and then moves the open session along. An ad has to be loaded before it can be
 * shown, and one full-screen session at most is open at a time. Banners live outside sessions and
 * follow their own flags.
 */
#include "engine/services/ad_stand_in.h"

#include <cmath>
#include <map>
#include <set>

#include "engine/content/scene_builder.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/services/overlay_ui.h"
#include "engine/ui/button.h"
#include "engine/ui/button_shortcut.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace engine {

using overlay::canvasRoot;
using overlay::label;
using overlay::uiChild;

namespace {

// Above everything the game draws: the banner over the HUD and pages, a
// full-screen ad over the banner.
constexpr int kBannerSortingOrder = 900;
constexpr int kOverlaySortingOrder = 1000;

const AdReward kStandInReward{"Reward", 1};

// Leaves `out` untouched for an unknown word, so the caller's default survives a bad setting.
bool parseEnd(const std::string& s, AdEnd& out) {
  if (s == "player") out = AdEnd::Player;
  else if (s == "finished") out = AdEnd::Finished;
  else if (s == "skipped") out = AdEnd::Skipped;
  else if (s == "failed") out = AdEnd::Failed;
  else return false;
  return true;
}

}  // namespace

const char* showResultName(ShowResult r) {
  switch (r) {
    case ShowResult::Failed: return "failed";
    case ShowResult::Skipped: return "skipped";
    case ShowResult::Finished: return "finished";
  }
  // Reached only by a value outside the enumerators. Leaving out a default case lets compilers
  // warn when a new enumerator is not handled.
  return "?";
}

const char* adKindName(AdKind k) {
  switch (k) {
    case AdKind::RewardedVideo: return "rewarded video";
    case AdKind::Banner: return "banner";
    case AdKind::Interstitial: return "interstitial";
    case AdKind::Video: return "video";
  }
  return "?";
}

// Reading never fails as a whole: a bad entry adds a line to `problems` and keeps its default.
// Null stands for an absent section and gives plain defaults with no complaint.
AdStandInBehaviour AdStandInBehaviour::fromJson(const nlohmann::json& j, std::vector<std::string>& problems) {
  AdStandInBehaviour b;
  if (j.is_null()) return b;
  if (!j.is_object()) {
    problems.push_back("ads.standIn: expected an object");
    return b;
  }
  // Negative times are refused because a countdown below zero means that no load is under way.
  // Zero is allowed, and such a load is answered at the next step.
  auto number = [&](const char* key, float& out) {
    if (!j.contains(key)) return;
    if (j[key].is_number() && j[key].get<double>() >= 0) out = j[key].get<float>();
    else problems.push_back(std::string("ads.standIn.") + key + ": expected a number of seconds, 0 or more");
  };
  auto text = [&](const char* key, std::string& out) {
    if (!j.contains(key)) return;
    if (j[key].is_string()) out = j[key].get<std::string>();
    else problems.push_back(std::string("ads.standIn.") + key + ": expected a text");
  };
  for (auto it = j.begin(); it != j.end(); ++it) {
    // A new setting has to be added here as well as read below, or it is reported as unknown.
    static const std::set<std::string> known{"fill",        "interstitialFill", "loadSeconds",
                                             "failMessage", "videoSeconds",     "interstitialSeconds",
                                             "end",         "defaultPlacement", "placements"};
    if (!known.count(it.key())) problems.push_back("ads.standIn: unknown entry \"" + it.key() + "\"");
  }
  if (j.contains("fill")) {
    if (j["fill"].is_boolean()) b.fill = j["fill"].get<bool>();
    else problems.push_back("ads.standIn.fill: expected true or false");
  }
  if (j.contains("interstitialFill")) {
    if (j["interstitialFill"].is_boolean()) b.interstitialFill = j["interstitialFill"].get<bool>();
    else problems.push_back("ads.standIn.interstitialFill: expected true or false");
  }
  number("loadSeconds", b.loadSeconds);
  number("videoSeconds", b.videoSeconds);
  number("interstitialSeconds", b.interstitialSeconds);
  text("failMessage", b.failMessage);
  text("defaultPlacement", b.defaultPlacement);
  if (j.contains("end")) {
    // The type test comes first, since asking a non-text value for a string would throw.
    if (!j["end"].is_string() || !parseEnd(j["end"].get<std::string>(), b.end))
      problems.push_back("ads.standIn.end: expected \"player\", \"finished\", \"skipped\" or \"failed\"");
  }
  if (j.contains("placements")) {
    const auto& p = j["placements"];
    // The list is taken whole or not at all: one entry that is not a text drops the names already
    // gathered and keeps the default list.
    bool ok = p.is_array();
    std::vector<std::string> names;
    if (ok)
      for (const auto& n : p) {
        if (!n.is_string()) {
          ok = false;
          break;
        }
        names.push_back(n.get<std::string>());
      }
    if (ok) b.placements = std::move(names);
    else problems.push_back("ads.standIn.placements: expected a list of texts");
  }
  return b;
}

// ---- the shared state behind the stand-in's ad objects ----------------------

struct Loadable {
  virtual ~Loadable() = default;
  float loadLeft = -1;  // seconds until the answer; below 0: no load under way
  // Decided when the load starts, so changing the behaviour during the countdown does not alter
  // that load's answer.
  bool willFill = false;
  bool loaded = false;
  // Called by step when the countdown runs out, with loadLeft already back at -1, so an answer may
  // start another load.
  virtual void loadAnswered(bool filled) = 0;
};

class StandInRewardedVideo;
class StandInBanner;

struct AdStandIn::Impl {
  Impl(Engine& e, AdStandIn& o) : engine(e), owner(o) {}

  // One full-screen ad from opening to closing. The page's parts are kept as handles and tested
  // before use, since the session does not own those objects.
  struct Session {
    AdKind kind = AdKind::Interstitial;
    std::string unit;
    AdEnd end = AdEnd::Player;
    float length = 0;
    float elapsed = 0;
    // Set by the first step after opening. Until then the overlay button is refused.
    bool opened = false;
    // Set once the full length has played; it decides between Finished and Skipped, and whether an
    // interstitial may be closed.
    bool completed = false;
    std::function<void(ShowResult)> videoCallback;
    Handle<Object> page;
    Handle<Text> countdown;
    Handle<Text> buttonLabel;
    Handle<Button> button;
  };

  Engine& engine;
  AdStandIn& owner;
  std::shared_ptr<StandInRewardedVideo> rewarded;
  // Weak, so the list does not keep alive an ad the game has dropped; step removes the expired
  // entries.
  std::vector<std::weak_ptr<Loadable>> loadables;
  std::vector<std::shared_ptr<Loadable>> liveLoadables;  // step's own list, kept for its capacity
  std::vector<std::weak_ptr<StandInBanner>> banners;
  std::map<AdKind, int> requests;
  std::map<AdKind, std::string> lastUnit;
  std::vector<AdShown> shown;
  // Holds repeated initialisations too, though only the first one has an effect.
  std::vector<std::pair<std::string, bool>> inits;
  bool initialized = false;
  std::map<std::string, float> placementLoads;  // placement -> seconds left
  std::set<std::string> readyPlacements;
  std::unique_ptr<Session> session;
  std::vector<std::function<void()>> deferred;  // answers due at the next step

  // Starting again replaces a load under way and resets its countdown. The request is counted
  // whether or not it will be filled.
  void startLoad(Loadable& l, AdKind kind, const std::string& unit) {
    ++requests[kind];
    lastUnit[kind] = unit;
    l.loaded = false;
    // `fill` rules every kind of ad; an interstitial needs `interstitialFill` as well.
    l.willFill = owner.behaviour.fill && (kind != AdKind::Interstitial || owner.behaviour.interstitialFill);
    l.loadLeft = owner.behaviour.loadSeconds;
  }

  void loadPlacement(const std::string& placement) {
    ++requests[AdKind::Video];
    lastUnit[AdKind::Video] = placement;
    readyPlacements.erase(placement);
    // With fill off no countdown is started here and no failure is reported; the placement simply
    // does not become ready from this request.
    if (owner.behaviour.fill) placementLoads[placement] = owner.behaviour.loadSeconds;
  }

  bool busy() const { return session != nullptr; }
  void openSession(std::unique_ptr<Session> s);
  void finishSession();
  void buildPage(Session& s);
  void refreshPage(Session& s);
  void step(float dt);
};

// The rewarded video, which reports through events. Being a Loadable as well, it has its countdown
// run by step along with the banners and interstitials.
class StandInRewardedVideo final : public RewardedVideoAd, public Loadable {
public:
  explicit StandInRewardedVideo(std::weak_ptr<AdStandIn::Impl> impl) : impl_(std::move(impl)) {}

  void loadAd(const AdRequest&, const std::string& adUnitId) override {
    if (auto impl = impl_.lock()) impl->startLoad(*this, AdKind::RewardedVideo, adUnitId);
  }
  bool isLoaded() const override { return loaded; }
  void show() override {
    auto impl = impl_.lock();
    // Showing without a finished load, or over another full-screen ad, is ignored without an
    // event.
    if (!impl || !loaded || impl->busy()) return;
    // A load is good for one showing, even one that goes on to fail.
    loaded = false;
    if (impl->owner.behaviour.end == AdEnd::Failed) {
      // It never plays: the network just reports it closed.
      impl->deferred.push_back([this] { onAdClosed.raise(); });
      return;
    }
    auto s = std::make_unique<AdStandIn::Impl::Session>();
    s->kind = AdKind::RewardedVideo;
    // The ad unit arrives with loadAd rather than at construction, so it is taken from the latest
    // rewarded request.
    s->unit = impl->lastUnit[AdKind::RewardedVideo];
    s->length = impl->owner.behaviour.videoSeconds;
    impl->openSession(std::move(s));
  }
  void loadAnswered(bool filled) override {
    auto impl = impl_.lock();
    if (filled) {
      // Set before the event, so a handler can call show straight away.
      loaded = true;
      onAdLoaded.raise();
    } else {
      onAdFailedToLoad.raise(impl ? impl->owner.behaviour.failMessage : std::string("No fill"));
    }
  }

private:
  std::weak_ptr<AdStandIn::Impl> impl_;
};

// A strip along one edge of the screen. It is wanted while the banner is loaded, showing and not
// destroyed; the methods change those flags and leave refresh to bring the screen into line.
class StandInBanner final : public BannerView, public Loadable {
public:
  StandInBanner(std::weak_ptr<AdStandIn::Impl> impl, std::string unit, AdSize size, AdPosition position)
      : impl_(std::move(impl)), unit_(std::move(unit)), size_(size), position_(position) {}
  // Dropping the last reference to a banner takes its strip off the screen.
  ~StandInBanner() override { removeStrip(); }

  void loadAd(const AdRequest&) override {
    if (destroyed_) return;
    if (auto impl = impl_.lock()) impl->startLoad(*this, AdKind::Banner, unit_);
  }
  void show() override {
    if (destroyed_) return;
    // Showing before the load is answered is remembered, and the strip then appears from
    // loadAnswered.
    showing_ = true;
    refresh();
  }
  void hide() override {
    showing_ = false;
    refresh();
  }
  // Final: the flag makes later show and loadAd calls do nothing, and -1 cancels a load under way
  // so no answer arrives.
  void destroy() override {
    destroyed_ = true;
    showing_ = false;
    loadLeft = -1;
    refresh();
  }
  void loadAnswered(bool filled) override {
    loaded = filled;
    if (!filled) Log::info("ad stand-in: banner '" + unit_ + "' got no fill");
    refresh();
  }

  bool visible() const { return static_cast<bool>(strip_); }
  Object* strip() const { return strip_.get(); }

  // Puts the strip on screen or takes it away to match the banner's state.
  void refresh() {
    bool want = loaded && showing_ && !destroyed_;
    // Comparing the wanted state with the actual one makes repeated calls harmless, and a showing
    // is recorded only when a strip really goes up.
    if (want == visible()) return;
    if (!want) {
      removeStrip();
      return;
    }
    auto impl = impl_.lock();
    if (!impl) return;
    impl->shown.push_back({AdKind::Banner, unit_});
    buildStrip(impl->engine);
  }

private:
  void removeStrip() {
    if (!strip_) return;
    if (auto impl = impl_.lock()) impl->engine.destroy(strip_.get());
    // Clearing the handle makes visible() false at once, whenever the engine lets go of the
    // object.
    strip_.reset();
  }

  void buildStrip(Engine& e) {
    Object& root = canvasRoot(e, "AdBanner", kBannerSortingOrder);
    bool bottom = position_ == AdPosition::Bottom;
    // The same value serves as anchor and pivot height, so the strip lies against its edge and
    // extends into the screen: 0 at the bottom, 1 at the top.
    float edge = bottom ? 0.0f : 1.0f;
    Object& bar = e.createObject("Strip", &root);
    auto& r = bar.addComponent<UiRect>();
    r.pivot = {0.5f, edge};
    // A smart banner is anchored to both sides and takes the full width; other sizes use a fixed
    // 320 x 50 strip in the middle.
    if (size_ == AdSize::SmartBanner) {
      r.anchorMin = {0, edge};
      r.anchorMax = {1, edge};
      r.sizeDelta = {0, 64};
    } else {
      r.anchorMin = r.anchorMax = {0.5f, edge};
      r.sizeDelta = {320, 50};
    }
    auto& img = bar.addComponent<Image>();
    img.color = {0.96f, 0.95f, 0.88f, 1};
    Object& badge = uiChild(e, bar, "Badge", {0.01f, 0.2f}, {0.01f, 0.8f});
    badge.getComponent<UiRect>()->pivot = {0, 0.5f};
    badge.getComponent<UiRect>()->sizeDelta = {44, 0};
    badge.addComponent<Image>().color = {0.95f, 0.72f, 0.15f, 1};
    label(e, badge, "Ad", {0, 0}, {1, 1}, "Ad", 18, Color::black(), true);
    label(e, bar, "Text", {0, 0}, {1, 1}, "Advertisement", 24, {0.2f, 0.2f, 0.25f, 1});
    strip_ = &root;
  }

  std::weak_ptr<AdStandIn::Impl> impl_;
  std::string unit_;
  AdSize size_;
  AdPosition position_;
  bool showing_ = false;
  bool destroyed_ = false;
  Handle<Object> strip_;
};

// An interstitial raises no events: the game polls isLoaded, and a load without fill just leaves
// it false.
class StandInInterstitial final : public InterstitialAd, public Loadable {
public:
  StandInInterstitial(std::weak_ptr<AdStandIn::Impl> impl, std::string unit)
      : impl_(std::move(impl)), unit_(std::move(unit)) {}

  void loadAd(const AdRequest&) override {
    if (auto impl = impl_.lock()) impl->startLoad(*this, AdKind::Interstitial, unit_);
  }
  bool isLoaded() const override { return loaded; }
  void show() override {
    auto impl = impl_.lock();
    if (!impl || !loaded || impl->busy()) return;
    loaded = false;
    // The load is already used up here, so a failing interstitial needs a new loadAd before it can
    // be tried again.
    if (impl->owner.behaviour.end == AdEnd::Failed) return;
    auto s = std::make_unique<AdStandIn::Impl::Session>();
    s->kind = AdKind::Interstitial;
    s->unit = unit_;
    s->length = impl->owner.behaviour.interstitialSeconds;
    impl->openSession(std::move(s));
  }
  void loadAnswered(bool filled) override { loaded = filled; }

private:
  std::weak_ptr<AdStandIn::Impl> impl_;
  std::string unit_;
};

// ---- full-screen sessions ---------------------------------------------------

void AdStandIn::Impl::openSession(std::unique_ptr<Session> s) {
  // Copied at opening, so a later change of behaviour does not affect the ad on screen. Callers
  // check busy() first, because storing a session replaces the one before.
  s->end = owner.behaviour.end;
  shown.push_back({s->kind, s->unit});
  session = std::move(s);
  buildPage(*session);
  // Fills in the countdown and button texts now, as the page is built with both empty.
  refreshPage(*session);
}

// Builds the overlay and leaves handles in the session for the parts that change; refreshPage
// rewrites those as time passes, and finishSession destroys the page through its root.
void AdStandIn::Impl::buildPage(Session& s) {
  Engine& e = engine;
  Object& root = canvasRoot(e, "AdOverlay", kOverlaySortingOrder);
  // The backdrop catches every press, so the game under the ad gets none.
  Object& back = uiChild(e, root, "Backdrop", {0, 0}, {1, 1});
  back.addComponent<Image>().color = {0.05f, 0.06f, 0.09f, 0.97f};

  // Wide enough for the title on a portrait screen too.
  Object& card = uiChild(e, root, "Card", {0.12f, 0.22f}, {0.88f, 0.8f});
  card.addComponent<Image>().color = {0.16f, 0.22f, 0.34f, 1};
  Object& stripe = uiChild(e, card, "Stripe", {0, 0.86f}, {1, 1});
  stripe.addComponent<Image>().color = {0.95f, 0.72f, 0.15f, 1};
  label(e, stripe, "Tag", {0, 0}, {1, 1}, "Test ad", 22, Color::black(), true);

  label(e, card, "Title", {0, 0.58f}, {1, 0.82f}, "Advertisement", 52, Color::white(), true);
  const char* what = s.kind == AdKind::Interstitial ? "Thanks for playing! The game goes on in a moment."
                                                    : "Watch the video to the end to earn your reward.";
  label(e, card, "Message", {0.05f, 0.4f}, {0.95f, 0.56f}, what, 26, {0.85f, 0.88f, 0.95f, 1});
  s.countdown = &label(e, card, "Countdown", {0, 0.1f}, {1, 0.36f}, "", 54, {1, 0.85f, 0.3f, 1}, true);

  Object& btn = e.createObject("Button", &root);
  auto& r = btn.addComponent<UiRect>();
  r.anchorMin = r.anchorMax = {1, 1};
  r.pivot = {1, 1};
  r.sizeDelta = {200, 72};
  r.anchoredPosition = {-28, -28};
  btn.addComponent<Image>().color = {0.93f, 0.93f, 0.95f, 1};
  auto& button = btn.addComponent<Button>();
  s.button = &button;
  s.buttonLabel = &label(e, btn, "Label", {0, 0}, {1, 1}, "", 30, {0.1f, 0.1f, 0.14f, 1}, true);
  AdStandIn* self = &owner;
  // Clicks go through the public method, so its rules on when an ad may be closed hold for them
  // too.
  button.addClickListener([self] { self->pressOverlayButton(); });
  // Keyboard and gamepad players close or skip with the back key, or Submit where the game maps it.
  auto& keys = btn.addComponent<ButtonShortcut>();
  keys.back = true;
  if (auto* in = e.subsystem<Input>(); in && in->hasButton("Submit")) keys.input = "Submit";
  s.page = &root;
}

void AdStandIn::Impl::refreshPage(Session& s) {
  float left = std::max(0.0f, s.length - s.elapsed);
  // Rounded up, so the count reaches 0 only when the time is over: a length of 5 with 0.8 elapsed
  // leaves 4.2 and shows 5.
  int secs = static_cast<int>(std::ceil(left));
  // Videos can be skipped at any time, interstitials only closed once completed.
  // pressOverlayButton applies the same rule, so the two have to change together.
  bool closable = s.kind != AdKind::Interstitial || s.completed;
  if (s.countdown) {
    if (s.completed)
      s.countdown->text = s.kind == AdKind::Interstitial ? "" : "Reward earned!";
    else
      s.countdown->text = std::to_string(secs);
  }
  if (s.buttonLabel) {
    if (s.completed) s.buttonLabel->text = "Close";
    else if (s.kind == AdKind::Interstitial) s.buttonLabel->text = "Close in " + std::to_string(secs);
    else s.buttonLabel->text = "Skip";
  }
  if (s.button) s.button->setInteractable(closable);
}

void AdStandIn::Impl::finishSession() {
  if (!session) return;
  // Taken out of `session` before anything is raised, so busy() is already false and a handler can
  // open the next ad.
  std::unique_ptr<Session> s = std::move(session);
  if (s->page) engine.destroy(s->page.get());
  switch (s->kind) {
    case AdKind::RewardedVideo:
      // Raised for watched and skipped videos alike; onAdRewarded, raised earlier by step, is what
      // tells them apart.
      if (rewarded) rewarded->onAdClosed.raise();
      break;
    case AdKind::Video: {
      // The next load is requested before the callback runs, so the placement is already on its
      // way when the game hears the result.
      loadPlacement(s->unit);
      if (s->videoCallback) s->videoCallback(s->completed ? ShowResult::Finished : ShowResult::Skipped);
      break;
    }
    default:
      break;
  }
}

void AdStandIn::Impl::step(float dt) {
  // The queue is emptied before its answers run, so anything they queue waits for the next step
  // instead of growing the list being walked.
  auto due = std::move(deferred);
  deferred.clear();
  for (auto& f : due) f();

  // The list of live loadables is kept from step to step (taken out while
  // in use, in case an answer steps again), so a step allocates nothing.
  std::vector<std::shared_ptr<Loadable>> live = std::move(liveLoadables);
  live.clear();
  std::erase_if(loadables, [&](const std::weak_ptr<Loadable>& w) {
    auto l = w.lock();
    // The strong reference keeps an ad alive through the walk even if a handler drops it. Ads
    // created by a handler join `loadables`, not this list, and start counting at the next step.
    if (l) live.push_back(l);
    return !l;
  });
  for (auto& l : live) {
    if (l->loadLeft < 0) continue;
    l->loadLeft -= dt;
    if (l->loadLeft <= 0) {
      // Reset before the answer, since a handler may start a new load whose countdown would
      // otherwise be overwritten. With loadSeconds 0.5 and steps of 0.2, the answer comes at the
      // third step.
      l->loadLeft = -1;
      l->loadAnswered(l->willFill);
    }
  }
  // Releases the references, so the kept list does not hold ads alive between steps; the capacity
  // remains.
  live.clear();
  liveLoadables = std::move(live);

  for (auto it = placementLoads.begin(); it != placementLoads.end();) {
    it->second -= dt;
    if (it->second <= 0) {
      readyPlacements.insert(it->first);
      it = placementLoads.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(banners, [](const std::weak_ptr<StandInBanner>& w) { return w.expired(); });

  if (!session) return;
  Session& s = *session;
  // The first step announces the ad without counting its own time, so playing time starts with the
  // step after. An ad of length 0 still completes in this first step.
  if (!s.opened) {
    s.opened = true;
    if (s.kind == AdKind::RewardedVideo && rewarded) {
      rewarded->onAdOpening.raise();
      rewarded->onAdStarted.raise();
    }
    // Closes before `completed` can be set, so a placement's callback hears Skipped and no reward
    // is raised.
    if (s.end == AdEnd::Skipped) {
      finishSession();
      return;
    }
  } else {
    s.elapsed += dt;
  }
  if (!session) return;
  if (!s.completed && s.elapsed >= s.length) {
    // Has to be set before finishSession, which reads it to choose the placement's result.
    s.completed = true;
    if (s.kind == AdKind::RewardedVideo && rewarded) rewarded->onAdRewarded.raise(kStandInReward);
    // With AdEnd::Finished the ad closes itself on completion; with AdEnd::Player the page stays
    // until the button is pressed.
    if (session && s.end == AdEnd::Finished) {
      finishSession();
      return;
    }
  }
  if (session) refreshPage(*session);
}

// ---- AdStandIn --------------------------------------------------------------

AdStandIn::AdStandIn(Engine& engine, AdStandInBehaviour b) : behaviour(std::move(b)) {
  impl_ = std::make_shared<Impl>(engine, *this);
  // The rewarded video takes a weak pointer to the state, so the shared Impl has to exist first.
  impl_->rewarded = std::make_shared<StandInRewardedVideo>(impl_);
  impl_->loadables.push_back(impl_->rewarded);
}

AdStandIn::~AdStandIn() {
  // Ad objects the game still holds go quiet once the state is gone.
  impl_->session.reset();
}

// Hands out the same object on each call, unlike banners and interstitials, which are made anew.
std::shared_ptr<RewardedVideoAd> AdStandIn::rewardedVideo() { return impl_->rewarded; }

std::shared_ptr<BannerView> AdStandIn::makeBanner(const std::string& adUnitId, AdSize size, AdPosition position) {
  auto b = std::make_shared<StandInBanner>(impl_, adUnitId, size, position);
  // Both lists hold weak references: the caller owns the banner, and it goes when the caller lets
  // go.
  impl_->loadables.push_back(b);
  impl_->banners.push_back(b);
  return b;
}

std::shared_ptr<InterstitialAd> AdStandIn::makeInterstitial(const std::string& adUnitId) {
  auto i = std::make_shared<StandInInterstitial>(impl_, adUnitId);
  impl_->loadables.push_back(i);
  return i;
}

void AdStandIn::initialize(const std::string& gameId, bool testMode) {
  impl_->inits.emplace_back(gameId, testMode);
  // A second initialisation changes nothing, as with the real network.
  if (impl_->initialized) return;
  impl_->initialized = true;
  // Placement loads begin here, so none of the configured placements is ready before the first
  // initialisation.
  for (const auto& p : behaviour.placements) impl_->loadPlacement(p);
}

bool AdStandIn::isInitialized() const { return impl_->initialized; }

bool AdStandIn::isReady(const std::string& placement) const {
  return impl_->initialized && impl_->readyPlacements.count(placement) > 0;
}

void AdStandIn::show(const std::string& placement, const ShowOptions& options) {
  auto callback = options.resultCallback;
  // Refused when not ready, when another ad is open, or when ads are set to fail. A placement that
  // was ready is loaded again, and the Failed answer is queued for the next step, so the callback
  // does not run inside show.
  if (!isReady(placement) || impl_->busy() || behaviour.end == AdEnd::Failed) {
    if (isReady(placement)) impl_->loadPlacement(placement);
    if (callback) impl_->deferred.push_back([callback] { callback(ShowResult::Failed); });
    return;
  }
  // Used up by this showing; finishSession requests the next load when the ad closes.
  impl_->readyPlacements.erase(placement);
  auto s = std::make_unique<Impl::Session>();
  s->kind = AdKind::Video;
  s->unit = placement;
  s->length = behaviour.videoSeconds;
  s->videoCallback = std::move(callback);
  impl_->openSession(std::move(s));
}

void AdStandIn::step(float realDt) { impl_->step(realDt); }

int AdStandIn::loadRequests(AdKind kind) const {
  // Looked up with find because indexing would add an entry, which a const method must not do.
  auto it = impl_->requests.find(kind);
  return it == impl_->requests.end() ? 0 : it->second;
}

std::string AdStandIn::lastAdUnit(AdKind kind) const {
  auto it = impl_->lastUnit.find(kind);
  return it == impl_->lastUnit.end() ? std::string() : it->second;
}

const std::vector<AdShown>& AdStandIn::shown() const { return impl_->shown; }

const std::vector<std::pair<std::string, bool>>& AdStandIn::initializations() const { return impl_->inits; }

Object* AdStandIn::overlay() const { return impl_->session ? impl_->session->page.get() : nullptr; }

std::string AdStandIn::overlayButtonLabel() const {
  if (!impl_->session || !impl_->session->buttonLabel) return {};
  return impl_->session->buttonLabel->text;
}

bool AdStandIn::pressOverlayButton() {
  auto& s = impl_->session;
  // Waiting for the first step keeps the opening events ahead of the closing one. False means the
  // press had no effect.
  if (!s || !s->opened) return false;
  if (s->kind == AdKind::Interstitial && !s->completed) return false;
  impl_->finishSession();
  return true;
}

int AdStandIn::visibleBanners() const {
  int n = 0;
  for (auto& w : impl_->banners)
    if (auto b = w.lock(); b && b->visible()) ++n;
  return n;
}

Object* AdStandIn::bannerObject() const {
  // With several banners up, the one created first is returned.
  for (auto& w : impl_->banners)
    if (auto b = w.lock(); b && b->visible()) return b->strip();
  return nullptr;
}

// ---- the subsystem ----------------------------------------------------------

AdIdentifiers readAdIdentifiers(const nlohmann::json& config) {
  AdIdentifiers ids;
  // A missing or malformed section gives empty identifiers rather than an error; adConfigProblems
  // is what reports them.
  if (!config.is_object() || !config.contains("ads") || !config["ads"].is_object()) return ids;
  const auto& a = config["ads"];
  auto get = [&](const char* key, std::string& out) {
    if (a.contains(key) && a[key].is_string()) out = a[key].get<std::string>();
  };
  get("rewardedVideoAdUnitId", ids.rewardedVideoAdUnitId);
  get("bannerAdUnitId", ids.bannerAdUnitId);
  get("interstitialAdUnitId", ids.interstitialAdUnitId);
  get("videoGameId", ids.videoGameId);
  return ids;
}

namespace {

nlohmann::json standInSection(const nlohmann::json& config) {
  if (config.is_object() && config.contains("ads") && config["ads"].is_object() && config["ads"].contains("standIn"))
    return config["ads"]["standIn"];
  // Becomes a JSON null, which fromJson reads as all defaults.
  return nullptr;
}

// What is wrong with the "ads" section: a missing identifier, or a stand-in
// setting that cannot be read.
std::vector<std::string> adConfigProblems(const nlohmann::json& config) {
  std::vector<std::string> problems;
  AdIdentifiers ids = readAdIdentifiers(config);
  const std::pair<const char*, const std::string*> required[] = {
      {"rewardedVideoAdUnitId", &ids.rewardedVideoAdUnitId},
      {"bannerAdUnitId", &ids.bannerAdUnitId},
      {"interstitialAdUnitId", &ids.interstitialAdUnitId},
      {"videoGameId", &ids.videoGameId}};
  // An empty value covers three cases at once: no entry, an entry that is not a text, and an empty
  // text.
  for (auto& [key, value] : required)
    if (value->empty()) problems.push_back(std::string("ads.") + key + ": missing (a text)");
  // Run for its complaints alone; the settings it returns are dropped.
  AdStandInBehaviour::fromJson(standInSection(config), problems);
  return problems;
}

ContentCheckRegistration contentCheck([](Engine& e, std::vector<std::string>& problems) {
  for (auto& p : adConfigProblems(e.config())) problems.push_back("content/config.json: " + p);
});

}  // namespace

// Bad settings are logged as warnings and replaced by defaults, so the game still starts. The
// content check reports the same lines as problems.
Ads::Ads(Engine& e) : Subsystem(e), ids_(readAdIdentifiers(e.config())) {
  std::vector<std::string> problems;
  auto behaviour = AdStandInBehaviour::fromJson(standInSection(e.config()), problems);
  for (auto& p : problems) Log::warning("content/config.json: " + p);
  standIn_ = std::make_unique<AdStandIn>(e, std::move(behaviour));
}

Ads::~Ads() = default;

MobileAds& Ads::mobile() { return mobile_ ? *mobile_ : static_cast<MobileAds&>(*standIn_); }

VideoAdNetwork& Ads::video() { return video_ ? *video_ : static_cast<VideoAdNetwork&>(*standIn_); }

// Unscaled time keeps loads and countdowns running while the game is paused by its time scale.
void Ads::afterUpdate() { standIn_->step(engine().time().unscaledDeltaTime); }

namespace {
SubsystemRegistration registration("Ads", [](Engine& e) { return std::make_unique<Ads>(e); });
}  // namespace

}  // namespace engine
