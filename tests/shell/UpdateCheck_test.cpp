// The update check against a version file served on 127.0.0.1, over a fake of its windows.
#include "shell/UpdateCheck.h"
#include "shell/InternetErrors.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "../common/ClosedPort.h"
#include "../common/TestHttpServer.h"
#include "common/HttpClient.h"
#include "common/IniFile.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "platform/FakeClock.h"

namespace {

// The server is told the path without a query, while the check asks for it with "?6.2.0" added;
// the request's Target keeps both.
const std::string VersionPath = "/products/trafnix/version.txt";

// Stands in for the windows by writing each call as one line in Log, so a test compares both the
// texts and their order. DuringWait and OnFound run inside the calls, which lets a test re-enter
// the check or throw from a window.
struct TFakeHost : IUpdateCheckHost {
  // Gives "6.2" as the local version text and "6.2.0" as the full one; the build number 17 appears
  // in neither.
  TProgramVersion Version{6, 2, 0, 17};
  bool FailVersion = false;
  std::vector<std::string> Log;
  std::function<void()> DuringWait;
  std::function<void()> OnFound;

  TProgramVersion ReadProgramVersion() override {
    if (FailVersion) throw std::runtime_error("no version block");
    return Version;
  }
  void ShowWait(const std::string& Text) override {
    Log.push_back("wait " + Text);
    // The hook runs after the line is logged and before ShowWait returns, so whatever it does
    // happens in the middle of a running check.
    if (DuringWait) DuringWait();
  }
  void HideWait() override { Log.push_back("hide"); }
  // The version file over the program's own HTTP client; the Windows host reads it through the system.
  TVersionFile ReadVersionFile(const std::string& Address) override {
    try {
      THttpClient Client;
      Client.TimeoutMs = 5000;
      const THttpResponse R = Client.Get(Address);
      // The status goes back with the body, so that an error answer whose body happens to be a
      // good version, such as a 404 with "6.3", can still be refused.
      return {uint32_t(R.Status), R.Body};
    } catch (const EHttpError& E) {
      // The check reports this type as a failure to read the remote version and keeps quiet about
      // it when silent. Any other exception type takes the "Unexpected exception" path, which is
      // shown even then.
      throw ECannotReadRemote(E.Message());
    }
  }
  void ShowUpdateFound(const std::string& Local, const std::string& Remote, const std::string& Page) override {
    Log.push_back("found " + Local + " " + Remote + " " + Page);
    if (OnFound) OnFound();
  }
  void ShowMessage(const std::string& Text, TMsgDlgType Type) override {
    Log.push_back((Type == mtError ? "error " : "info ") + Text);
  }
};

// UpdateServerURL is a global setting, so the fixture points it at its own server for each test
// and puts the old value back afterwards.
class UpdateCheck : public ::testing::Test {
protected:
  void SetUp() override {
    SavedServer = UpdateServerURL;
    UpdateServerURL = Server.Url("");
  }
  void TearDown() override { UpdateServerURL = SavedServer; }
  void Serve(const std::string& Body) { Server.Set(VersionPath, 200, Body, "text/plain"); }
  // Returns the whole log since the last clear, not just the lines of this run; a test that runs
  // the check twice clears Host.Log in between.
  std::vector<std::string> Run(bool Silent, bool Expected) {
    EXPECT_EQ(Check.CheckNow(Host, Silent), Expected);
    return Host.Log;
  }

  // Noon of day 46377 in the day count that FLastCheck uses. Clock stands before UseClock because
  // members are built in this order and destroyed in reverse, so the scoped clock has gone before
  // the clock it refers to.
  TFakeClock Clock{TLocalTime{2026, 12, 21, 12, 0, 0, 0}};
  TScopedClock UseClock{Clock};
  TTestHttpServer Server;
  std::string SavedServer;
  // Built before SetUp changes UpdateServerURL, so the server's address has to be joined to these
  // two paths when a check runs, not in the constructor.
  TUpdateCheck Check{"/products/trafnix/version.txt?6.2.0", "/products/trafnix/?from=auto"};
  TFakeHost Host;
  const std::string Wait = "wait Checking for Update ...";
};

TEST(UpdateVersionText, AboutShowsThreeNumbersTheCheckDropsAZeroRelease) {
  EXPECT_EQ(VersionTextOf({6, 2, 0, 5}), "6.2.0");
  EXPECT_EQ(LocalVersionText({6, 2, 0, 5}), "6.2");
  EXPECT_EQ(VersionTextOf({6, 2, 3, 5}), "6.2.3");
  EXPECT_EQ(LocalVersionText({6, 2, 3, 5}), "6.2.3");
  // A zero minor number stays; the release alone is dropped when it is zero.
  EXPECT_EQ(LocalVersionText({65535, 0, 0, 0}), "65535.0");
}

TEST(UpdateVersionFile, BodiesAndTheirVersions) {
  const TUpdateCheck C("", "");
  const struct {
    const char* Body;
    const char* Version;  // nullptr: rejected
    const char* Message;
  } Cases[] = {
      {"6.2", "6.2", ""},
      {"6.2.1\r\n", "6.2.1", ""},
      {"  6 2\n1 ", "6.2.1", ""},
      {"6\r\n\r\n2", "6.2", ""},
      {"007.1", "007.1", ""},
      {"", nullptr, "The server has returned no data"},
      {" \r\n", nullptr, "The server has returned an unrecognized answer:  \r\n"},
      {"6.2beta", nullptr, "The server has returned an unrecognized answer: 6.2beta"},
      {"1..2", nullptr, "The server has returned an unrecognized answer: 1..2"},
      {"6.2.", nullptr, "The server has returned an unrecognized answer: 6.2."},
      {"-6.2", nullptr, "The server has returned an unrecognized answer: -6.2"},
      {"<html><body>Not here</body></html>", nullptr,
       "The server has returned an unrecognized answer: <html><body>Not "},
      {"123456789012345\xC3\xA9xx", nullptr, "The server has returned an unrecognized answer: 123456789012345"},
  };
  // White space between numbers counts as one dot however long it is, so "6\r\n\r\n2" gives "6.2",
  // but two real dots are refused. Leading zeros are kept, as the result is text. A refusal quotes
  // at most 16 bytes of the body: the HTML case stops after "Not ", and where byte 16 would split
  // the two-byte letter after fifteen digits, the whole letter is left out.
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Body);
    if (Case.Version) {
      EXPECT_EQ(C.ParseRemoteVersion(Case.Body), Case.Version);
      continue;
    }
    try {
      C.ParseRemoteVersion(Case.Body);
      // Without this line a body that is wrongly accepted would pass, since no exception means no
      // comparison.
      ADD_FAILURE() << "accepted";
    } catch (const ECannotReadRemote& E) {
      EXPECT_EQ(E.Message(), Case.Message);
    }
  }
}

TEST(UpdateInternetErrors, CodesHaveTheirTextsAndOthersTheirNumber) {
  EXPECT_EQ(InternetErrorText(12001), "No more handles could be generated.");
  EXPECT_EQ(InternetErrorText(12002), "The request has timed out.");
  EXPECT_EQ(InternetErrorText(12014), "FTP connect failed as password is incorrect");
  EXPECT_EQ(InternetErrorText(12043), "Posting data to a non-secure server.");
  EXPECT_EQ(InternetErrorText(12156), "The redirection failed.");
  // Numbers without a text: zero, 12000 just before the first code, two holes within the range,
  // and others beyond a known code. Each must come back in decimal.
  for (uint32_t Gap : {0u, 12000u, 12034u, 12035u, 12044u, 12157u})
    EXPECT_EQ(InternetErrorText(Gap), "Unknown error: " + std::to_string(Gap));
}

// The difference is cut toward zero before it is compared with 7: 7.999 days count as 7 and are
// not due, 8.0 are. The same holds for a last check in the future, as after the clock was set
// back: -7.5 counts as 7, where rounding down would make it 8 and due.
TEST(UpdateAutoCheck, DueAfterMoreThanSevenWholeDaysEitherWay) {
  const int32_t Last = 46000;
  EXPECT_FALSE(IsAutoCheckDue(Last + 0.5, Last));
  EXPECT_FALSE(IsAutoCheckDue(Last + 7.999, Last));
  EXPECT_TRUE(IsAutoCheckDue(Last + 8.0, Last));
  EXPECT_FALSE(IsAutoCheckDue(Last - 7.5, Last));
  EXPECT_TRUE(IsAutoCheckDue(Last - 8.5, Last));
}

TEST_F(UpdateCheck, SameVersionAsksWithTheFullVersionAndSaysSoUnlessSilent) {
  // The line end is trimmed and the rest compared with the short local text "6.2", not with the
  // "6.2.0" in the request.
  Serve("6.2\r\n");
  const std::string Latest = "info No new version is available at this time. You are using the latest version.";
  EXPECT_EQ(Run(false, true), (std::vector<std::string>{Wait, "hide", Latest}));
  // ASSERT rather than EXPECT, because the next line indexes the first request.
  ASSERT_EQ(Server.Requests().size(), 1u);
  EXPECT_EQ(Server.Requests()[0].Target, "/products/trafnix/version.txt?6.2.0");
  Host.Log.clear();
  EXPECT_EQ(Run(true, true), (std::vector<std::string>{Wait, "hide"}));
}

// Versions are compared as text for equality, with no notion of newer: "6.2.0" names the same
// release as the local "6.2" and "5.9" is older, yet both are offered.
TEST_F(UpdateCheck, AnyOtherVersionOffersTheInfoPageEvenWhenSilent) {
  for (const char* Remote : {"6.3", "6.2.0", "5.9"}) {
    SCOPED_TRACE(Remote);
    Host.Log.clear();
    Serve(Remote);
    EXPECT_EQ(Run(true, true),
              (std::vector<std::string>{Wait, "hide",
                                        "found 6.2 " + std::string(Remote) + " " +
                                            Server.Url("/products/trafnix/?from=auto")}));
  }
}

TEST_F(UpdateCheck, FailuresToReadAVersionAreShownOnlyWhenAskedFor) {
  const std::string Remote = "error Unable to read remote version information: ";
  struct {
    std::function<void()> Arrange;
    std::string Shown;
  } Cases[] = {
      {[&] { Server.Set(VersionPath, 404, "6.3", "text/plain"); },
       Remote + "The server has returned an unrecognized answer: HTTP 404"},
      {[&] { Serve("version six"); }, Remote + "The server has returned an unrecognized answer: version six"},
      {[&] { Serve(""); }, Remote + "The server has returned no data"},
      {[&] { UpdateServerURL = "https://127.0.0.1"; }, ""},  // a scheme the client cannot speak
  };
  for (auto& Case : Cases) {
    for (bool Silent : {false, true}) {
      Host.Log.clear();
      // Puts the address back before each case, so the one that replaces it cannot affect another
      // run.
      UpdateServerURL = Server.Url("");
      Case.Arrange();
      const auto Log = Run(Silent, false);
      ASSERT_GE(Log.size(), 2u);
      EXPECT_EQ(Log[0], Wait);
      EXPECT_EQ(Log[1], "hide");
      // A silent run ends with the wait window hidden; a run the user asked for adds one error
      // line.
      ASSERT_EQ(Log.size(), Silent ? 2u : 3u);
      if (Silent) continue;
      EXPECT_EQ(Log[2].substr(0, Remote.size()), Remote);
      // An empty Shown means that the rest of the message is the client's own wording, so the
      // common beginning is all that is compared.
      if (!Case.Shown.empty()) {
        EXPECT_EQ(Log[2], Case.Shown);
      }
    }
  }
}

TEST_F(UpdateCheck, ServerThatRefusesTheConnection) {
  UpdateServerURL = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort());
  const auto Log = Run(false, false);
  ASSERT_EQ(Log.size(), 3u);
  // Searching backwards from position 0 can match at the very start alone, so this tests for a
  // prefix. What follows it depends on how the connection failed.
  EXPECT_EQ(Log[2].rfind("error Unable to read remote version information: ", 0), 0u) << Log[2];
}

TEST_F(UpdateCheck, UnreadableLocalVersionAsksNothing) {
  Host.FailVersion = true;
  // The error is the sole line: the local version is read before the wait window opens and before
  // anything is requested.
  EXPECT_EQ(Run(false, false),
            (std::vector<std::string>{"error Unable to read local version information: no version block"}));
  Host.Log.clear();
  EXPECT_TRUE(Run(true, false).empty());
  EXPECT_TRUE(Server.Requests().empty());
}

TEST_F(UpdateCheck, UnexpectedErrorIsShownEvenWhenSilentAndTheCheckStillCounts) {
  Serve("7.0");
  Host.OnFound = [] { throw std::runtime_error("no window"); };
  // The check returns true although its window failed, because the version had been read by then.
  // The error comes last, after the wait, hide and found lines.
  EXPECT_EQ(Run(true, true).back(), "error Unexpected exception occured: no window");
}

TEST_F(UpdateCheck, ACheckPostedWhileOneRunsDoesNotNestInIt) {
  Serve("6.2");
  // Starts as true, so the test also fails if the hook does not run at all.
  bool Inner = true;
  // ShowWait calls this while the outer CheckNow is still on the stack. The inner call must return
  // false without a request of its own, which leaves the server with one.
  Host.DuringWait = [&] { Inner = Check.CheckNow(Host, false); };
  Run(true, true);
  EXPECT_FALSE(Inner);
  EXPECT_EQ(Server.Requests().size(), 1u);
}

TEST_F(UpdateCheck, AutomaticCheckRunsWhenOnAndDueAndRecordsOnlyAFinishedOne) {
  const int32_t Today = 46377;  // 2026-12-21
  Serve("6.2");
  // Long overdue, so the switch being off is the one thing that holds the check back.
  Check.FLastCheck = Today - 30;
  Check.FAutoCheck = false;
  Check.CheckAuto(Host);
  EXPECT_TRUE(Server.Requests().empty());

  Check.FAutoCheck = true;
  // By the noon clock 7.5 days have passed, which count as 7 and are not yet more than seven.
  Check.FLastCheck = Today - 7;
  Check.CheckAuto(Host);
  EXPECT_TRUE(Server.Requests().empty());

  Check.FLastCheck = Today - 8;
  Server.Set(VersionPath, 500, "", "text/plain");
  Check.CheckAuto(Host);
  EXPECT_EQ(Server.Requests().size(), 1u);
  // A failed check leaves the old date, so the next automatic check is due at once instead of a
  // week later.
  EXPECT_EQ(Check.FLastCheck, Today - 8);
  EXPECT_EQ(Host.Log, (std::vector<std::string>{Wait, "hide"}));  // silent

  Serve("6.2");
  Check.CheckAuto(Host);
  // The server's list keeps growing through the test: this is the failed request and the good one.
  EXPECT_EQ(Server.Requests().size(), 2u);
  // The clock stands at 46377.5, and the whole day is what gets recorded.
  EXPECT_EQ(Check.FLastCheck, Today);
}

TEST_F(UpdateCheck, SectionLoadsWithDefaultsAndSavesItsThreeKeys) {
  RegisterAutoUpdateSettings();
  ASSERT_TRUE(UpdateChecker);
  TMemIniFile Store;
  SectionHandler("AutoUpdate").Load(Store);
  EXPECT_TRUE(UpdateChecker->FPromptUser);
  EXPECT_FALSE(UpdateChecker->FAutoCheck);
  // With no stored date the current day is taken, so an automatic check that is switched on later
  // does not start out as overdue.
  EXPECT_EQ(UpdateChecker->FLastCheck, 46377);

  Store.WriteString("AutoUpdate", "QueryForAutoCheck", "0");
  Store.WriteString("AutoUpdate", "AutoCheckEnabled", "1");
  Store.WriteString("AutoUpdate", "LastAutoCheckDate", "45000");
  SectionHandler("AutoUpdate").Load(Store);
  // A second, empty store: the values read below can have come from Save alone, not from what was
  // written into Store.
  TMemIniFile Saved;
  SectionHandler("AutoUpdate").Save(Saved);
  EXPECT_EQ(Saved.ReadString("AutoUpdate", "QueryForAutoCheck", ""), "0");
  EXPECT_EQ(Saved.ReadString("AutoUpdate", "AutoCheckEnabled", ""), "1");
  EXPECT_EQ(Saved.ReadString("AutoUpdate", "LastAutoCheckDate", ""), "45000");
  EXPECT_EQ(UpdateChecker->VersionFileAddress(), Server.Url("/products/trafnix/version.txt?"));
}

}  // namespace
