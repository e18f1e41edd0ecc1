// The main menu: play, its seven pages (settings, credits, information, the
// kids' page, the further content, another game, the exit question on the
// back key), the outside links and the feedback mail from the content's
// configuration, and the screenshot share.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

class MainMenu : public engine::Component {
public:
  MainMenu();

  engine::Handle<engine::Object> settingpage;
  engine::Handle<engine::Object> CreditPage;
  engine::Handle<engine::Object> InfoPage;
  engine::Handle<engine::Object> KidsPage;
  engine::Handle<engine::Object> MardaniPage;
  engine::Handle<engine::Object> QXnewgamePage;
  engine::Handle<engine::Object> ExitPage;

  void onStart() override;
  void onUpdate() override;
  void onDisable() override;

  void CreditFun();
  void CreditFunBack();
  void InfoPageFun();
  void InfoPageBack();
  void KidsFun();
  void KidsFunBack();
  void MardaniFun();
  void MardaniFunBack();
  void QXnewgameFun();
  void QXnewgameFunBack();
  void settingGame();
  void settingBackGame();

  void StartGame();
  void DeviAarti();
  void Zorvjayanti();
  void KidsDraw();
  void ExitPageYes();
  void ExitPageNo();
  void shareScreenshot();
  void EmailUs();

  void Valtry();
  void MoreGames();
  void MoreGamesFun();
  void RateUs();
  void Fb();
  void FBWallpaper();
  void FacebookUse();
  void Googlepluse();
  void TweterUse();
  void QXnewgame();
  void pomdrefunFun();

  // `url` escaped for a link: UTF-8 bytes, a space as "%20", control and
  // non-ASCII bytes and the link's special characters as "%" and two
  // lower-case hex digits.
  static std::string MyEscapeURL(const std::string& url);
  // The feedback mail's link for this device.
  std::string feedbackLink() const;

  bool processing() const { return isProcessing; }

private:
  engine::Routine shareRoutine();
  void openConfigLink(const char* key, bool click);
  void showOnly(engine::Handle<engine::Object>* keep);

  bool isProcessing = false;
  std::string shareText;
  std::string gameLink;
  std::string imageName;
};
