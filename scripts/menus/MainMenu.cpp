/*
 * Drives the main menu: its overlay pages, the scenes it starts, the outside links and the sharing
 * of a screenshot. Most handlers only switch one page or load one scene. Links are looked up by
 * key in the configuration and handed to the device service, which may be absent. Sharing runs as
 * a routine, guarded by isProcessing so that one picture is made at a time.
 */
#include "menus/MainMenu.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "engine/render/square_shot.h"
#include "engine/services/device.h"
#include "menus/MenuClick.h"

namespace {

// Side length passed to saveSquareScreenshot for the shared picture.
constexpr int kShareSide = 1080;

engine::Registration<MainMenu> registration("MainMenu", [](auto& t) {
  t.field("settingpage", &MainMenu::settingpage)
      .field("CreditPage", &MainMenu::CreditPage)
      .field("InfoPage", &MainMenu::InfoPage)
      .field("KidsPage", &MainMenu::KidsPage)
      .field("MardaniPage", &MainMenu::MardaniPage)
      .field("QXnewgamePage", &MainMenu::QXnewgamePage)
      .field("ExitPage", &MainMenu::ExitPage)
      .op("CreditFun", &MainMenu::CreditFun)
      .op("CreditFunBack", &MainMenu::CreditFunBack)
      .op("InfoPageFun", &MainMenu::InfoPageFun)
      .op("InfoPageBack", &MainMenu::InfoPageBack)
      .op("KidsFun", &MainMenu::KidsFun)
      .op("KidsFunBack", &MainMenu::KidsFunBack)
      .op("MardaniFun", &MainMenu::MardaniFun)
      .op("MardaniFunBack", &MainMenu::MardaniFunBack)
      .op("QXnewgameFun", &MainMenu::QXnewgameFun)
      .op("QXnewgameFunBack", &MainMenu::QXnewgameFunBack)
      .op("settingGame", &MainMenu::settingGame)
      .op("settingBackGame", &MainMenu::settingBackGame)
      .op("StartGame", &MainMenu::StartGame)
      .op("DeviAarti", &MainMenu::DeviAarti)
      .op("Zorvjayanti", &MainMenu::Zorvjayanti)
      .op("KidsDraw", &MainMenu::KidsDraw)
      .op("ExitPageYes", &MainMenu::ExitPageYes)
      .op("ExitPageNo", &MainMenu::ExitPageNo)
      .op("shareScreenshot", &MainMenu::shareScreenshot)
      .op("EmailUs", &MainMenu::EmailUs)
      .op("Valtry", &MainMenu::Valtry)
      .op("MoreGames", &MainMenu::MoreGames)
      .op("MoreGamesFun", &MainMenu::MoreGamesFun)
      .op("RateUs", &MainMenu::RateUs)
      .op("Fb", &MainMenu::Fb)
      .op("FBWallpaper", &MainMenu::FBWallpaper)
      .op("FacebookUse", &MainMenu::FacebookUse)
      .op("Googlepluse", &MainMenu::Googlepluse)
      .op("TweterUse", &MainMenu::TweterUse)
      .op("QXnewgame", &MainMenu::QXnewgame)
      .op("pomdrefunFun", &MainMenu::pomdrefunFun);
});

void show(engine::Handle<engine::Object>& page, bool on) {
  if (page) page->setActive(on);
}

// The link a key of content/config.json "links" names, or empty.
std::string configLink(engine::Engine& e, const char* key) {
  // With no "links" entry an empty value stands in, and binding it to a const reference keeps it
  // alive until the function returns. A missing key or a value that is not text also ends as an
  // empty string, which openConfigLink treats as no link.
  const auto& links = e.config().contains("links") ? e.config()["links"] : engine::Json();
  if (!links.is_object() || !links.contains(key) || !links[key].is_string()) return {};
  return links[key].get<std::string>();
}

}  // namespace

MainMenu::MainMenu() : shareText("Download This Game"), imageName("MyPic") {}

void MainMenu::onStart() {
  gameLink = "Download the game on play store at " + configLink(engine(), "otherPublisherGame");
  showOnly(nullptr);
}

// Pages are matched by address, so keep must point at one of this object's own page members. With
// nullptr no page matches and all seven are closed, which is how the menu starts.
void MainMenu::showOnly(engine::Handle<engine::Object>* keep) {
  engine::Handle<engine::Object>* pages[] = {&settingpage, &CreditPage,    &InfoPage, &KidsPage,
                                             &MardaniPage, &QXnewgamePage, &ExitPage};
  for (auto* p : pages) show(*p, p == keep);
}

void MainMenu::onUpdate() {
  auto* in = engine().subsystem<engine::Input>();
  // The back key does not quit by itself: it closes the other pages and asks through ExitPage,
  // where ExitPageYes quits.
  if (in && in->backPressed()) showOnly(&ExitPage);
}

void MainMenu::onDisable() { stopAllRoutines(); }

// These pairs switch their own page and leave the others alone, unlike showOnly, so a page can
// open on top of another.
void MainMenu::CreditFun() { show(CreditPage, true); }
void MainMenu::CreditFunBack() { show(CreditPage, false); }
void MainMenu::InfoPageFun() { show(InfoPage, true); }
void MainMenu::InfoPageBack() { show(InfoPage, false); }
void MainMenu::KidsFun() { show(KidsPage, true); }
void MainMenu::KidsFunBack() { show(KidsPage, false); }
void MainMenu::MardaniFun() { show(MardaniPage, true); }
void MainMenu::MardaniFunBack() { show(MardaniPage, false); }
void MainMenu::QXnewgameFun() { show(QXnewgamePage, true); }
void MainMenu::QXnewgameFunBack() { show(QXnewgamePage, false); }

void MainMenu::settingGame() {
  menus::playClick(*this);
  show(settingpage, true);
}

void MainMenu::settingBackGame() {
  menus::playClick(*this);
  show(settingpage, false);
}

void MainMenu::StartGame() {
  menus::playClick(*this);
  // "World" is the scene name for which LevelSelectScript checks its locks at start.
  engine().loadScene("World");
}

void MainMenu::DeviAarti() { engine().loadScene("devi pooja"); }
void MainMenu::Zorvjayanti() { engine().loadScene("zorv jayanti"); }
void MainMenu::KidsDraw() { engine().loadScene("KidsDraw"); }

void MainMenu::ExitPageYes() {
  show(ExitPage, false);
  engine().quit();
}

void MainMenu::ExitPageNo() { show(ExitPage, false); }

void MainMenu::shareScreenshot() {
  if (isProcessing) return;
  // Set before the routine starts, so a second press is refused at once. Both ways out of
  // shareRoutine clear it again.
  isProcessing = true;
  startRoutine(shareRoutine(), "shareRoutine");
}

engine::Routine MainMenu::shareRoutine() {
  // Waiting for the end of the frame lets the picture show a fully drawn screen.
  co_await engine::endOfFrame();
  engine::Device* device = engine::Device::of(engine());
  if (!device || device->dataFolder().empty()) {
    engine::Log::warning("share: there is no data folder to keep the picture in");
    isProcessing = false;
    co_return;
  }
  std::filesystem::path path = device->dataFolder() / (device->localTimeStamp() + ".png");
  engine::Log::info(path.string());
  // The picture is written before anything is shared, so that what is shared exists.
  if (engine::saveSquareScreenshot(engine(), path, kShareSide))
    device->share(path, shareText + gameLink);
  else
    engine::Log::warning("share: the picture could not be written to " + path.string());
  isProcessing = false;
}

// Escapes text byte by byte for use in a link: "A&B c" becomes "A%26B%20c" and a line break
// becomes "%0a". The percent sign is escaped too, so text must pass through once only; "%20" would
// turn into "%2520". Bytes above 126 are escaped singly, so a UTF-8 letter of two bytes gives two
// escapes.
std::string MainMenu::MyEscapeURL(const std::string& url) {
  static const std::string special = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
  std::string out;
  // The unsigned type matters: with a signed char, bytes above 127 would be negative and would
  // print as more than two hex digits.
  for (unsigned char c : url) {
    // A space is neither below 32 nor in the special list, so without this branch it would go out
    // unescaped.
    if (c == ' ') {
      out += "%20";
    } else if (c < 32 || c > 126 || special.find(static_cast<char>(c)) != std::string::npos) {
      // Room for the percent sign, two hex digits and the closing zero; a byte is at most ff, so
      // this is enough.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string MainMenu::feedbackLink() const {
  engine::Device* device = engine::Device::of(engine());
  std::string model = device ? device->deviceModel() : "unknown";
  std::string os = device ? device->operatingSystem() : "unknown";
  // Subject and body are escaped separately, before the link is put together. Escaping the
  // finished link would also change the "?", "&" and "=" that divide its parts.
  std::string subject = MyEscapeURL("FEEDBACK/SUGGESTION");
  std::string body = MyEscapeURL("Please Enter your message here\n\n\n\n________\n\nPlease Do Not Modify This\n\nModel: " + model +
                                 "\n\nOS: " + os + "\n\n________");
  return "mailto:" + configLink(engine(), "feedbackAddress") + "?subject=" + subject + "&body=" + body;
}

void MainMenu::EmailUs() {
  menus::playClick(*this);
  if (engine::Device* device = engine::Device::of(engine())) device->openLink(feedbackLink());
}

void MainMenu::openConfigLink(const char* key, bool click) {
  // The click comes before the lookup, so the press is heard even when the link turns out to be
  // missing.
  if (click) menus::playClick(*this);
  std::string link = configLink(engine(), key);
  if (link.empty()) {
    engine::Log::warning(std::string("no link '") + key + "' in content/config.json");
    return;
  }
  if (engine::Device* device = engine::Device::of(engine())) device->openLink(link);
}

void MainMenu::Valtry() { openConfigLink("otherGame", false); }
void MainMenu::MoreGames() { openConfigLink("developerPageEnglish", true); }
void MainMenu::MoreGamesFun() { openConfigLink("developerPage", true); }
void MainMenu::RateUs() { openConfigLink("gameStorePage", true); }
void MainMenu::Fb() { openConfigLink("makerSocialPage", true); }
// Opens the same link as FacebookUse, but without the click sound.
void MainMenu::FBWallpaper() { openConfigLink("gameSocialPage", false); }
void MainMenu::FacebookUse() { openConfigLink("gameSocialPage", true); }
void MainMenu::Googlepluse() { openConfigLink("makerPictureProfile", true); }
void MainMenu::TweterUse() { openConfigLink("makerShortMessageProfile", true); }
void MainMenu::QXnewgame() { openConfigLink("otherPublisherGame", false); }
void MainMenu::pomdrefunFun() { openConfigLink("otherPublisherPage", true); }
