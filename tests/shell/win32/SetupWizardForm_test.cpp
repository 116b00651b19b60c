// The setup wizard made for real, stepped with its own bar, over a host that writes down its calls.
#include <windows.h>

#include <gtest/gtest.h>

#include "../../common/TranslationFile.h"
#include "FormDriver.h"
#include "common/Exceptions.h"
#include "common/Language.h"
#include "shell/win32/SetupWizardForm.h"
#include "ui/win32/Application.h"

namespace {

struct TFakeHost : ISetupWizardHost {
  void SelectLanguage(const std::string& Name) override {
    Languages.push_back(Name);
    if (Refuse) throw Exception("No such language: " + Name);
  }
  std::vector<std::string> RefreshConnections(int& Selected) override {
    Selected = 1;
    return {"All Connections", "Ethernet adapter", "Wireless adapter"};
  }
  void Accept(int Index, bool AutoCheck) override { Accepted.push_back({Index, AutoCheck}); }
  std::vector<std::string> Languages;
  std::vector<std::pair<int, bool>> Accepted;
  bool Refuse = false;
};

const auto German = [] { return static_cast<uint16_t>(1 << 10 | 7); };

class SetupWizardWin32 : public ::testing::Test {
protected:
  void SetUp() override { Application().Initialize(); }
  TFakeHost Host;
};

TEST_F(SetupWizardWin32, PagesStepTextAndTheLanguageHook) {
  TSetupWizardForm W(German);
  int Hooks = 0;
  W.OnLanguageChosen = [&](TSetupWizardForm& F) {
    ++Hooks;
    Host.SelectLanguage(F.cmbLanguage.Text());
  };
  W.Create();
  // The locale's language is chosen in advance.
  EXPECT_EQ(W.GetLocaleLanguageName(), "German");
  EXPECT_EQ(W.cmbLanguage.Text(), "German");
  EXPECT_EQ(W.lblStep.Text(), "Step 1 of 3");
  EXPECT_EQ(W.WizardBar.EndButton.Text(), "&Cancel");
  EXPECT_FALSE(W.WizardBar.HelpButton.Visible());

  W.WizardBar.NextClick();
  EXPECT_EQ(W.lblStep.Text(), "Step 2 of 3");
  EXPECT_EQ(Host.Languages, std::vector<std::string>{"German"});
  EXPECT_EQ(W.WizardBar.NextButton.Text(), "&Next >");
  EXPECT_EQ(W.WizardBar.BackButton.Text(), "< &Back");
  // Back and forward again runs the hook again; going back does not.
  W.WizardBar.BackClick();
  EXPECT_EQ(Hooks, 1);
  W.WizardBar.NextClick();
  EXPECT_EQ(Hooks, 2);
  W.WizardBar.NextClick();
  EXPECT_EQ(W.lblStep.Text(), "Step 3 of 3");
  EXPECT_EQ(W.WizardBar.EndButton.Text(), "&Finish");
  EXPECT_EQ(Hooks, 2);

  // A hook that fails keeps the language page, after an error box.
  W.WizardBar.BackClick();
  W.WizardBar.BackClick();
  Host.Refuse = true;
  std::string Box;
  TFormDriver Driver({CloseMessageBox(Box)});
  W.WizardBar.NextClick();
  EXPECT_EQ(Box, "No such language: German");
  EXPECT_EQ(W.Notebook.PageIndex(), 0);
  EXPECT_EQ(W.lblStep.Text(), "Step 1 of 3");
}

// A right-to-left language of the user's locale: chosen in advance, and once taken, the wizard's
// texts are in it.
TEST_F(SetupWizardWin32, TheLocalesLanguageTranslatesTheWizardOnceChosen) {
  const auto Saved = Language().Saved();
  TSetupWizardForm W([] { return static_cast<uint16_t>(1 << 10 | 13); });
  W.OnLanguageChosen = [](TSetupWizardForm& F) { Language().SetLanguage(F.cmbLanguage.Text()); };
  W.Create();
  EXPECT_EQ(W.cmbLanguage.Text(), "Hebrew");
  W.WizardBar.NextClick();
  EXPECT_EQ(Language().LanguageName(), "Hebrew");
  EXPECT_EQ(W.lblStep.Text(), TranslateFormat("Step %u of %u", 2u, 3u));
  EXPECT_EQ(W.WizardBar.NextButton.Text(), Translate("&Next") + " >");
  EXPECT_EQ(W.gbConnection.Text(), Translate("Your Internet connection"));
  EXPECT_NE(W.gbConnection.Text(), "Your Internet connection");
  Language().Restore(Saved);
}

// The bar's buttons take their texts from several groups of the file; on every page and in every
// language they keep distinct accelerators.
TEST_F(SetupWizardWin32, TheBarsButtonsKeepDistinctAcceleratorsInEveryLanguage) {
  const auto Saved = Language().Saved();
  for (const std::string& Name : Language().GetLanguageList()) {
    Language().SetLanguage(Name);
    TSetupWizardForm W(German);
    W.Create();
    for (const char* End : {"&Cancel", "&Cancel", "&Finish"}) {
      const std::vector<std::pair<std::string, std::string>> Bar = {
          {"< &Back", W.WizardBar.BackButton.Text()}, {"&Next >", W.WizardBar.NextButton.Text()},
          {End, W.WizardBar.EndButton.Text()}};
      for (const std::string& P : AcceleratorProblems(Bar)) ADD_FAILURE() << Name << ": " << P;
      W.WizardBar.NextClick();
    }
  }
  Language().Restore(Saved);
}

TEST_F(SetupWizardWin32, FinishAcceptsTheChoicesAndAnEarlierEndCancels) {
  // Through to the end: the connection the host selected and the update box checked by the run.
  TSetupWizardForm* Shown = nullptr;
  auto Form = [&] { return Shown = Screen().FindForm<TSetupWizardForm>(); };
  TFormDriver Finish({[&] { return Form() && Shown->Visible(); },
                      [&] {
                        Shown->WizardBar.NextClick();
                        EXPECT_EQ(Shown->cmbInternetConnection.Text(), "Ethernet adapter");
                        EXPECT_TRUE(Shown->cbAutoUpdate.Checked());
                        Shown->cmbInternetConnection.SetItemIndex(2);
                        HoldForScreenshot();
                        Shown->WizardBar.NextClick();
                        return true;
                      },
                      [&] {
                        SendMessageW(Shown->WizardBar.EndButton.Handle(), BM_CLICK, 0, 0);
                        return true;
                      }});
  EXPECT_TRUE(RunSetupWizard(Host, German));
  EXPECT_EQ(Host.Accepted, (std::vector<std::pair<int, bool>>{{2, true}}));

  // The end button before the last page cancels: nothing is accepted.
  TFormDriver Cancel({[&] { return Form() && Shown->Visible(); },
                      [&] {
                        Shown->WizardBar.NextClick();
                        Shown->cbAutoUpdate.SetChecked(false);
                        Shown->WizardBar.EndClick();
                        return true;
                      }});
  EXPECT_FALSE(RunSetupWizard(Host, German));
  EXPECT_EQ(Host.Accepted.size(), 1u);
  EXPECT_EQ(Host.Languages.size(), 2u);
}

}  // namespace
