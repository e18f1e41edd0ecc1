/*
 * Plays the part of a games service inside the game: requests come in through the public methods,
 * act on one shared Impl, and leave their results in the preference store or in a queue of
 * answers. A page is a snapshot built from the store, so a change that must show on it goes
 * through open(), which takes the old page down and builds anew. Callbacks are never run inside
 * the call that caused them. They wait in `due` until step(), which Games::afterUpdate calls. The
 * config readers above the state supply the identifiers and names it works with.
 */
#include "engine/services/games_stand_in.h"

#include <cmath>
#include <set>

#include "engine/content/scene_builder.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/input/input.h"
#include "engine/services/overlay_ui.h"
#include "engine/ui/button.h"
#include "engine/ui/button_shortcut.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace engine {

using overlay::canvasRoot;
using overlay::label;
using overlay::uiChild;

namespace {

// Over the ads: the service's pages are the player's own choice.
constexpr int kPageSortingOrder = 1100;
// Holds the signed-in profile's name, not its index, so reordering the profiles in the config
// keeps the player signed in.
constexpr const char* kSignedInKey = "games.signedIn";

// Unlocks are stored under the profile's name: "Player 1" and identifier "abc" give
// "games.unlocked.Player 1.abc". A profile renamed in the config therefore starts with nothing
// unlocked.
std::string unlockKey(const std::string& profile, const std::string& id) {
  return "games.unlocked." + profile + "." + id;
}

// Returns a reference into `config`, so the caller must keep that alive. The fallback is static so
// that its reference stays valid too. The contains() test has to come first, because operator[] on
// a const json must not be asked for a key that is absent.
const nlohmann::json& gamesSection(const nlohmann::json& config) {
  static const nlohmann::json empty = nlohmann::json::object();
  if (config.is_object() && config.contains("games") && config["games"].is_object()) return config["games"];
  return empty;
}

const nlohmann::json& standInSection(const nlohmann::json& config) {
  static const nlohmann::json empty = nlohmann::json::object();
  const auto& g = gamesSection(config);
  if (g.contains("standIn") && g["standIn"].is_object()) return g["standIn"];
  return empty;
}

const Color kGold{1, 0.82f, 0.3f, 1};
const Color kSoft{0.8f, 0.86f, 0.95f, 1};
// The way off a page: light with dark type, as the menus' Back and Close.
const Color kBack{0.9f, 0.93f, 0.98f, 1};
const Color kBackText{0.075f, 0.14f, 0.23f, 1};
const Color kDim{0.6f, 0.64f, 0.72f, 1};

}  // namespace

// A missing or mistyped entry becomes an empty text rather than an error; gamesConfigProblems()
// reports those. Indices shift by one: achievements[0] comes from "achievement1", achievements[11]
// from "achievement12".
GamesIdentifiers readGamesIdentifiers(const nlohmann::json& config) {
  GamesIdentifiers ids;
  const auto& g = gamesSection(config);
  auto text = [&](const std::string& key) {
    return g.contains(key) && g[key].is_string() ? g[key].get<std::string>() : std::string();
  };
  ids.leaderboard = text("leaderboard");
  for (int i = 0; i < GamesIdentifiers::achievementCount; ++i)
    ids.achievements[i] = text("achievement" + std::to_string(i + 1));
  return ids;
}

std::vector<std::string> gamesConfigProblems(const nlohmann::json& config) {
  std::vector<std::string> problems;
  GamesIdentifiers ids = readGamesIdentifiers(config);
  if (ids.leaderboard.empty()) problems.push_back("games.leaderboard: missing (a text)");
  std::set<std::string> seen;
  for (int i = 0; i < GamesIdentifiers::achievementCount; ++i) {
    std::string key = "games.achievement" + std::to_string(i + 1);
    if (ids.achievements[i].empty()) problems.push_back(key + ": missing (a text)");
    else if (!seen.insert(ids.achievements[i]).second)
      problems.push_back(key + ": the same identifier as another achievement");
  }
  GamesStandInBehaviour::fromJson(standInSection(config), problems);
  return problems;
}

// Starts from the defaults and overwrites only what reads well, so the result is usable whatever
// `j` holds. Something other than an object gives plain defaults with no problem added.
GamesStandInBehaviour GamesStandInBehaviour::fromJson(const nlohmann::json& j, std::vector<std::string>& problems) {
  GamesStandInBehaviour b;
  if (!j.is_object()) return b;
  for (auto it = j.begin(); it != j.end(); ++it) {
    static const std::set<std::string> known{"profiles", "leaderboardName", "names"};
    if (!known.count(it.key())) problems.push_back("games.standIn: unknown entry \"" + it.key() + "\"");
  }
  // Takes a list whole or not at all: ["Ann", 3] adds one problem and leaves `out` as it was. With
  // `nonEmpty`, an empty list or an empty entry is refused as well. The names go without it, since
  // nameOf() fills a blank one.
  auto texts = [&](const char* key, std::vector<std::string>& out, bool nonEmpty) {
    if (!j.contains(key)) return;
    const auto& v = j[key];
    bool ok = v.is_array() && (!nonEmpty || !v.empty());
    std::vector<std::string> got;
    if (ok)
      for (const auto& n : v) {
        if (!n.is_string() || (nonEmpty && n.get<std::string>().empty())) {
          ok = false;
          break;
        }
        got.push_back(n.get<std::string>());
      }
    if (ok) out = std::move(got);
    else
      problems.push_back(std::string("games.standIn.") + key +
                         (nonEmpty ? ": expected a list of names, not empty" : ": expected a list of texts"));
  };
  texts("profiles", b.profiles, true);
  texts("names", b.names, false);
  if (j.contains("leaderboardName")) {
    if (j["leaderboardName"].is_string()) b.leaderboardName = j["leaderboardName"].get<std::string>();
    else problems.push_back("games.standIn.leaderboardName: expected a text");
  }
  return b;
}

// ---- the stand-in's state -----------------------------------------------------

struct GamesStandIn::Impl {
  Impl(Engine& e, GamesIdentifiers i, GamesStandInBehaviour b)
      : engine(e), ids(std::move(i)), behaviour(std::move(b)) {}

  Engine& engine;
  GamesIdentifiers ids;
  GamesStandInBehaviour behaviour;
  bool active = false;
  int reports = 0;
  std::function<std::time_t()> clock = [] { return std::time(nullptr); };
  std::vector<std::function<void()>> due;  // answers for the next step
  std::function<void(bool)> signInAnswer;  // while the sign-in page waits
  GamesPage kind = GamesPage::None;
  std::string leaderboardShown;
  Handle<Object> page;

  // Works out who is signed in from the store at each call, so there is no second copy to keep in
  // step. The stale name itself is left in the store and counts again if the config offers that
  // profile once more.
  std::string profile() const {
    std::string p = engine.prefs().getString(kSignedInKey);
    // A profile that is no longer offered is signed out.
    for (const auto& known : behaviour.profiles)
      if (known == p) return p;
    return {};
  }

  // `i` counts from 0 and the fallback from 1, so a missing third name shows as "Achievement 3".
  std::string nameOf(int i) const {
    if (i < static_cast<int>(behaviour.names.size()) && !behaviour.names[i].empty()) return behaviour.names[i];
    return "Achievement " + std::to_string(i + 1);
  }

  // The result is stored as the unlock record itself, and an empty record reads as locked, so this
  // must never return an empty text.
  std::string now() const {
    std::time_t t = clock();
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
    return buf;
  }

  // Queues instead of calling, so a caller has finished its own work before it hears the answer.
  // An empty `done` is dropped here, which lets step() call every entry without a test.
  void answer(const std::function<void(bool)>& done, bool ok) {
    if (done) due.push_back([done, ok] { done(ok); });
  }

  void removePage() {
    if (page) engine.destroy(page.get());
    page.reset();
    kind = GamesPage::None;
  }

  // The sign-in page's answer when it goes away without a choice.
  void dropSignIn() {
    // Clearing signInAnswer after queueing is what makes sure that each sign-in request is
    // answered once, whichever way the page goes.
    if (!signInAnswer) return;
    answer(signInAnswer, false);
    signInAnswer = nullptr;
  }

  // Takes `k` by value because callers pass `kind` itself, and removePage() sets that to None
  // before it is used again. A waiting sign-in is told false first, since its page is about to be
  // replaced.
  void open(GamesPage k) {
    dropSignIn();
    removePage();
    kind = k;
    build();
  }

  // `back` marks the button that leaves a page: it gets dark type for the light colour and the
  // back shortcut. Each page has exactly one. The label lets presses through, so they reach the
  // button's image below it.
  Object& button(Object& parent, const std::string& name, Vec2 lo, Vec2 hi, const std::string& text, Color color,
                 std::function<void()> click, bool back) {
    Object& b = uiChild(engine, parent, name, lo, hi);
    b.addComponent<Image>().color = color;
    auto& btn = b.addComponent<Button>();
    btn.addClickListener(std::move(click));
    label(engine, b, "Label", {0, 0}, {1, 1}, text, 28, back ? kBackText : Color::white(), true);
    if (back) {
      auto& keys = b.addComponent<ButtonShortcut>();
      keys.back = true;
    }
    return b;
  }

  // Reads the store once, while building; nothing on the page updates itself later. `kind`, and
  // for the leaderboard `leaderboardShown`, must be set before the call.
  void build() {
    Object& root = canvasRoot(engine, "GamesPage", kPageSortingOrder);
    page = &root;
    // The backdrop takes every press, so the game under the page gets none.
    uiChild(engine, root, "Backdrop", {0, 0}, {1, 1}).addComponent<Image>().color = {0.03f, 0.05f, 0.09f, 0.96f};
    // The list of twelve takes the screen; the other pages are a card in its middle.
    const bool list = kind == GamesPage::Achievements;
    Object& card = uiChild(engine, root, "Card", list ? Vec2{0.08f, 0.04f} : Vec2{0.2f, 0.16f},
                           list ? Vec2{0.92f, 0.96f} : Vec2{0.8f, 0.84f});
    card.addComponent<Image>().color = {0.13f, 0.19f, 0.28f, 1};
    const std::string who = profile();
    auto close = [this] { closePage(); };
    switch (kind) {
      case GamesPage::SignIn: {
        label(engine, card, "Title", {0, 0.84f}, {1, 0.97f}, "Games service", 46, kGold, true);
        label(engine, card, "Message", {0.05f, 0.7f}, {0.95f, 0.82f},
              "Choose who plays. Achievements are kept for each profile.", 24, kSoft);
        for (size_t i = 0; i < behaviour.profiles.size(); ++i) {
          // Anchors count upwards from the bottom, so later profiles sit lower: the first button
          // spans 0.53 to 0.64, the second 0.40 to 0.51.
          float top = 0.64f - 0.13f * static_cast<float>(i);
          button(
              card, "Profile" + std::to_string(i + 1), {0.1f, top - 0.11f}, {0.9f, top},
              "Play as " + behaviour.profiles[i], {0.24f, 0.68f, 0.36f, 1}, [this, i] { chooseProfile(i); }, false);
        }
        button(card, "Close", {0.3f, 0.04f}, {0.7f, 0.14f}, "Not now", kBack, close, true);
        break;
      }
      case GamesPage::Achievements: {
        label(engine, card, "Title", {0, 0.89f}, {1, 0.98f}, "Achievements", 44, kGold, true);
        if (who.empty()) {
          label(engine, card, "Message", {0.05f, 0.45f}, {0.95f, 0.6f}, "Not signed in.", 30, kSoft);
        } else {
          label(engine, card, "Profile", {0.05f, 0.84f}, {0.95f, 0.89f}, "Signed in as " + who, 22, kSoft);
          for (int i = 0; i < GamesIdentifiers::achievementCount; ++i) {
            // Twelve rows fit between the profile line and the Close button: the first spans 0.778
            // to 0.83, and the last, with i = 11, 0.14 to 0.192, above the button's top at 0.1.
            float top = 0.83f - 0.058f * static_cast<float>(i);
            Object& row = uiChild(engine, card, "Row" + std::to_string(i + 1), {0.03f, top - 0.052f}, {0.97f, top});
            std::string when = unlockedAt(who, ids.achievements[i]);
            row.addComponent<Image>().color =
                when.empty() ? Color{0.09f, 0.13f, 0.2f, 1} : Color{0.26f, 0.22f, 0.1f, 1};
            Text& name = label(engine, row, "Name", {0.02f, 0}, {0.5f, 1}, nameOf(i), 20,
                               when.empty() ? kDim : Color::white(), true);
            name.alignment = TextAlign::MiddleLeft;
            Text& state = label(engine, row, "State", {0.5f, 0}, {0.98f, 1},
                                when.empty() ? "Locked" : "Unlocked " + when, 20, when.empty() ? kDim : kGold);
            state.alignment = TextAlign::MiddleRight;
          }
        }
        button(card, "Close", {0.35f, 0.02f}, {0.65f, 0.1f}, "Close", kBack, close, true);
        break;
      }
      case GamesPage::Leaderboard: {
        bool known = leaderboardShown == ids.leaderboard;
        label(engine, card, "Title", {0, 0.84f}, {1, 0.97f}, known ? behaviour.leaderboardName : "Leaderboard", 44,
              kGold, true);
        // Being signed out is tested first, so it hides whether the board is known; the title
        // still tells.
        std::string msg = who.empty() ? "Not signed in." : known ? "No scores yet." : "No such leaderboard.";
        label(engine, card, "Message", {0.05f, 0.45f}, {0.95f, 0.6f}, msg, 30, kSoft);
        button(card, "Close", {0.35f, 0.04f}, {0.65f, 0.14f}, "Close", kBack, close, true);
        break;
      }
      case GamesPage::None: break;
    }
  }

  // Returns false when no page was open. Closing the sign-in page counts as declining, so its
  // caller is told false.
  bool closePage() {
    if (kind == GamesPage::None) return false;
    removePage();
    dropSignIn();
    return true;
  }

  bool chooseProfile(size_t index) {
    if (kind != GamesPage::SignIn || index >= behaviour.profiles.size()) return false;
    engine.prefs().setString(kSignedInKey, behaviour.profiles[index]);
    // The answer is taken out before the page goes, so it can be given true here. Going through
    // closePage() would queue false instead. A moved-from function has no specified state, hence
    // the explicit nullptr.
    auto done = std::move(signInAnswer);
    signInAnswer = nullptr;
    removePage();
    answer(done, true);
    return true;
  }

  std::string unlockedAt(const std::string& who, const std::string& id) const {
    if (who.empty() || id.empty()) return {};
    return engine.prefs().getString(unlockKey(who, id));
  }
};

GamesStandIn::GamesStandIn(Engine& engine, GamesIdentifiers ids, GamesStandInBehaviour behaviour)
    : impl_(std::make_shared<Impl>(engine, std::move(ids), std::move(behaviour))) {}

GamesStandIn::~GamesStandIn() = default;

void GamesStandIn::activate() { impl_->active = true; }

bool GamesStandIn::isActive() const { return impl_->active; }

// Someone already signed in gets true without seeing a page.
void GamesStandIn::authenticate(std::function<void(bool)> done) {
  if (!impl_->profile().empty()) {
    impl_->answer(done, true);
    return;
  }
  impl_->open(GamesPage::SignIn);
  // Must follow open(), which answers and clears whatever request was waiting. Stored earlier, the
  // new request would be refused at once.
  impl_->signInAnswer = std::move(done);
}

bool GamesStandIn::isAuthenticated() const { return !impl_->profile().empty(); }

// Progress below 100 is accepted but not kept: 50 on a known identifier answers true and stores
// nothing. Signed out, an unknown identifier, a negative or a non-finite percent answers false.
// Values above 100 unlock as 100 does.
void GamesStandIn::reportProgress(const std::string& achievementId, double percent, std::function<void(bool)> done) {
  ++impl_->reports;
  const std::string who = impl_->profile();
  const auto& known = impl_->ids.achievements;
  bool ok = !who.empty() && !achievementId.empty() && std::isfinite(percent) && percent >= 0 &&
            std::find(known.begin(), known.end(), achievementId) != known.end();
  if (ok && percent >= 100) {
    // The first unlock is the one that counts; a repeat changes nothing.
    const std::string key = unlockKey(who, achievementId);
    if (!impl_->engine.prefs().hasKey(key)) impl_->engine.prefs().setString(key, impl_->now());
    // Rebuilds an open list so that the new unlock shows.
    if (impl_->kind == GamesPage::Achievements) impl_->open(GamesPage::Achievements);
  }
  impl_->answer(done, ok);
}

void GamesStandIn::showAchievementsUI() { impl_->open(GamesPage::Achievements); }

void GamesStandIn::showLeaderboardUI(const std::string& leaderboardId) {
  impl_->leaderboardShown = leaderboardId;
  impl_->open(GamesPage::Leaderboard);
}

// Unlock records stay in the store for the next sign-in. An open sign-in page is left alone, as
// its request is still waiting.
void GamesStandIn::signOut() {
  impl_->engine.prefs().deleteKey(kSignedInKey);
  if (impl_->kind == GamesPage::Achievements || impl_->kind == GamesPage::Leaderboard) impl_->open(impl_->kind);
}

void GamesStandIn::step() {
  // The queue is emptied before any answer runs, because a callback may make a new request. That
  // answer then joins `due` for the next step instead of growing the list being walked.
  auto answers = std::move(impl_->due);
  impl_->due.clear();
  for (auto& a : answers) a();
}

const GamesStandInBehaviour& GamesStandIn::behaviour() const { return impl_->behaviour; }

std::string GamesStandIn::profile() const { return impl_->profile(); }

std::string GamesStandIn::unlockedAt(const std::string& profile, const std::string& achievementId) const {
  return impl_->unlockedAt(profile, achievementId);
}

int GamesStandIn::reports() const { return impl_->reports; }

// Also None when the page object has gone without removePage(), as `kind` alone would still name
// it.
GamesPage GamesStandIn::page() const { return impl_->page ? impl_->kind : GamesPage::None; }

Object* GamesStandIn::pageObject() const { return impl_->page.get(); }

std::vector<std::string> GamesStandIn::pageTexts() const {
  std::vector<std::string> out;
  if (auto* o = impl_->page.get())
    for (auto* t : o->getComponentsInChildren<Text>()) out.push_back(t->text);
  return out;
}

bool GamesStandIn::chooseProfile(size_t index) { return impl_->chooseProfile(index); }

bool GamesStandIn::closePage() { return impl_->closePage(); }

void GamesStandIn::setClock(std::function<std::time_t()> clock) { impl_->clock = std::move(clock); }

// ---- the subsystem --------------------------------------------------------------

Games::Games(Engine& e) : Subsystem(e), ids_(readGamesIdentifiers(e.config())) {
  // Config mistakes only cause warnings here, and the defaults stand in for what could not be
  // read.
  std::vector<std::string> problems;
  auto behaviour = GamesStandInBehaviour::fromJson(standInSection(e.config()), problems);
  for (auto& p : problems) Log::warning("content/config.json: " + p);
  standIn_ = std::make_unique<GamesStandIn>(e, ids_, std::move(behaviour));
}

// Defined here because the header only forward-declares GamesStandIn, and unique_ptr needs the
// full type to delete it.
Games::~Games() = default;

GamesService& Games::service() { return service_ ? *service_ : static_cast<GamesService&>(*standIn_); }

void Games::afterUpdate() { standIn_->step(); }

namespace {
SubsystemRegistration registration("Games", [](Engine& e) { return std::make_unique<Games>(e); });

ContentCheckRegistration contentCheck([](Engine& e, std::vector<std::string>& problems) {
  for (auto& p : gamesConfigProblems(e.config())) problems.push_back("content/config.json: " + p);
});
}  // namespace

}  // namespace engine
