#include "shell/SetupWizard.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "../engine/FakeIPHelper.h"
#include "common/Exceptions.h"
#include "common/Language.h"
#include "engine/AdapterList.h"
#include "engine/Settings.h"
#include "shell/UpdateCheck.h"

namespace {

uint16_t LangId(unsigned Primary, unsigned Sub) { return static_cast<uint16_t>(Sub << 10 | Primary); }

TEST(SetupWizard, LocaleLanguageNames) {
  const struct {
    unsigned Primary, Sub;
    const char* Name;
  } Cases[] = {
      {7, 1, "German"},           {7, 2, "German"},  // Swiss German is German too
      {10, 1, "Spanish"},         {10, 3, "Spanish (Latin America)"},
      {4, 1, "Chinese (Traditional)"}, {4, 2, "Chinese (Simplified)"},
      {22, 1, "Portuguese (Brazil)"},  {22, 2, "Portuguese (Portugal)"},
      {47, 1, "Macedonian"},      {9, 1, "English"},
      {57, 1, "English"},  // Hindi has no entry
      {26, 1, "Croatian"},        {26, 3, "English"},  // Serbian (Cyrillic) shares its primary id with Croatian
      {0, 0, "English"},
  };
  for (const auto& C : Cases) EXPECT_EQ(GetLocaleLanguageName(LangId(C.Primary, C.Sub)), C.Name) << C.Primary << "/" << C.Sub;
}

// The program's own file holds every language the locale table names, so the wizard always starts
// on a choice: German for a German locale, English for a Hindi or Serbian one.
TEST(SetupWizard, EveryLocaleLanguageIsInTheProgramsTranslationFile) {
  std::set<std::string> Named;
  for (unsigned Primary = 0; Primary < 0x400; ++Primary)
    for (unsigned Sub = 0; Sub < 0x40; ++Sub) Named.insert(GetLocaleLanguageName(LangId(Primary, Sub)));
  const std::vector<std::string> Sorted = SortedLanguageNames(TLanguage().GetLanguageList());
  for (const std::string& Name : Named) {
    const int Index = PreferredLanguageIndex(Sorted, Name);
    ASSERT_GE(Index, 0) << Name;
    EXPECT_EQ(Sorted[Index], Name);
  }
  EXPECT_EQ(Sorted[PreferredLanguageIndex(Sorted, GetLocaleLanguageName(LangId(7, 1)))], "German");
  EXPECT_EQ(Sorted[PreferredLanguageIndex(Sorted, GetLocaleLanguageName(LangId(57, 1)))], "English");
  EXPECT_EQ(Sorted[PreferredLanguageIndex(Sorted, GetLocaleLanguageName(LangId(26, 3)))], "English");
}

TEST(SetupWizard, PreselectsTheLocalesLanguageOrElseEnglish) {
  const std::vector<std::string> Sorted = SortedLanguageNames({"German", "english", "Dutch", "English"});
  EXPECT_EQ(Sorted.front(), "Dutch");
  EXPECT_EQ(Sorted.back(), "German");
  EXPECT_EQ(Sorted[PreferredLanguageIndex(Sorted, "German")], "German");
  // Names compare exactly: a locale language without a translation starts on English.
  EXPECT_EQ(Sorted[PreferredLanguageIndex(Sorted, "Hindi")], "English");
  EXPECT_EQ(Sorted[PreferredLanguageIndex(Sorted, "german")], "English");
  EXPECT_EQ(PreferredLanguageIndex({"German"}, "French"), -1);
}

TEST(SetupWizard, StepText) {
  EXPECT_EQ(WizardStepText(1, 3), "Step 2 of 3");
  EXPECT_EQ(WizardStepText(0, 3), "Step 1 of 3");
}

class MainWizardHostTest : public ::testing::Test {
protected:
  void SetUp() override {
    KeptGuid = InterfaceGuid;
    InterfaceGuid = AllConnectionsGuid;
    CreateUpdateChecker("1.0.0");
    UpdateChecker->FAutoCheck = false;
  }
  void TearDown() override {
    InterfaceGuid = KeptGuid;
    UpdateChecker.reset();
    Language().SetLanguage("English");
  }
  TMainWizardHost Host() {
    return TMainWizardHost(&List, {[this] { ++LanguageChanges; }, [this] { ++ConnectionChanges; }, [this] { ++Saves; }, nullptr});
  }
  TFakeIPHelper H;
  TAdapterList List{H, TOSVersion{6, 1}};
  std::string KeptGuid;
  int LanguageChanges = 0, ConnectionChanges = 0, Saves = 0;
};

TEST_F(MainWizardHostTest, LanguageConnectionsAndTheAcceptedChoice) {
  TMainWizardHost W = Host();
  W.SelectLanguage("English");
  EXPECT_EQ(LanguageChanges, 1);
  // An unknown language raises before anything follows it, so the wizard stays where it is.
  EXPECT_THROW(W.SelectLanguage("Klingon"), Exception);
  EXPECT_EQ(LanguageChanges, 1);

  int Selected = 99;
  const std::vector<std::string> Names = W.RefreshConnections(Selected);
  ASSERT_EQ(Names.size(), 5u);  // the aggregates of Windows 7
  EXPECT_EQ(Names[0], "All Connections");
  EXPECT_EQ(Selected, 0);

  // The stored connection stays: nothing restarts, the update choice and the save still happen.
  W.Accept(0, true);
  EXPECT_EQ(ConnectionChanges, 0);
  EXPECT_TRUE(UpdateChecker->FAutoCheck);
  EXPECT_EQ(Saves, 1);
  W.Accept(1, false);
  EXPECT_EQ(InterfaceGuid, AllEthernetGuid);
  EXPECT_EQ(ConnectionChanges, 1);
  EXPECT_FALSE(UpdateChecker->FAutoCheck);
  // No choice keeps the stored connection.
  W.Accept(-1, true);
  EXPECT_EQ(InterfaceGuid, AllEthernetGuid);
  EXPECT_EQ(Saves, 3);

  // The main window rebuilds through its own list owner, so the windows showing the list follow.
  int Rebuilds = 0;
  TMainWizardHost Owned(&List, {nullptr, nullptr, nullptr, [&] { ++Rebuilds, List.RefreshAdapters(); }});
  EXPECT_EQ(Owned.RefreshConnections(Selected).size(), 5u);
  EXPECT_EQ(Selected, 1);
  EXPECT_EQ(Rebuilds, 1);
}

}  // namespace
