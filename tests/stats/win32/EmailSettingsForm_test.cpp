/*
 * Drives the e-mail settings dialog through real window messages and compares its controls with
 * the global settings. Each test fills the settings first, then creates the form, edits controls
 * and sends the commands a click would send. Messages and exceptions are collected in two lists
 * instead of appearing on screen, so a test can check that a refused OK stored nothing.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/OpenSSL.h"
#include "common/win32/Wide.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "stats/win32/EmailSettingsForm.h"
#include "ui/win32/Application.h"

namespace {

struct TShown {
  std::string Text;
  TMsgDlgType Type;
};

class EmailSettingsFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetSettingsToDefaults();
    Application().Initialize();
    // An exception raised while a window message is handled ends up here and not in the test body,
    // so it is recorded for the test to look at.
    Application().OnException = [this](const std::string& M) { Caught.push_back(M); };
    EmailServer = "mail.lan:587";
    EmailRecipient = "old@x.lan";
    EmailUserName = "me";
    EmailPassword = "pw";
    EmailConnection = ecStartTls;
  }
  void TearDown() override {
    // The handler captures the fixture, so it must be gone before the fixture is.
    Application().OnException = nullptr;
    ResetSettingsToDefaults();
  }
  void Open(TfmEmailSettings& F) {
    // Set before Create, so no message can open a real box and block the test.
    F.OnMessage = [this](const std::string& T, TMsgDlgType Type) { Shown.push_back({T, Type}); };
    F.Create();
  }
  static std::string Text(HWND W) {
    wchar_t B[256] = {};
    // The count includes the terminating zero, so at most 254 characters come back; a missing
    // control gives an empty text.
    GetWindowTextW(W, B, 255);
    return FromWide(B);
  }
  static void SetText(HWND W, const std::string& T) { SetWindowTextW(W, ToWide(T).c_str()); }
  // Sends the notification as Windows would, with the id in the low word and the code in the high
  // word. SendMessage returns after the handler has run, so results can be checked at once.
  static void Command(TfmEmailSettings& F, int Id, int Code = BN_CLICKED) {
    SendMessageW(F.Handle(), WM_COMMAND, MAKEWPARAM(Id, Code), reinterpret_cast<LPARAM>(F.Control(Id)));
  }
  std::vector<TShown> Shown;
  std::vector<std::string> Caught;
};

TEST_F(EmailSettingsFormTest, ShowsTheAccountAndStoresItOnOK) {
  TfmEmailSettings F(euQuotaWindow);
  Open(F);
  EXPECT_EQ(Text(F.Control(TfmEmailSettings::idServer)), "mail.lan:587");
  EXPECT_EQ(Text(F.Control(TfmEmailSettings::idRecipient)), "old@x.lan");
  EXPECT_TRUE(GetWindowLongW(F.Control(TfmEmailSettings::idPassword), GWL_STYLE) & ES_PASSWORD);
  EXPECT_EQ(F.Fields().Connection, ecStartTls);
  EXPECT_NE(F.Control(TfmEmailSettings::idTest), nullptr);
  // Without OpenSSL the secure choices cannot be made, and a link says why.
  EXPECT_EQ(IsWindowEnabled(F.Control(TfmEmailSettings::idConnection)) != FALSE, OpenSSLLoaded());
  EXPECT_EQ(F.Control(TfmEmailSettings::idOpenSSLLink) != nullptr, !OpenSSLLoaded());

  // CB_SETCURSEL does not send CBN_SELCHANGE, so the notification follows by hand. The list index
  // equals the connection value.
  SendMessageW(F.Control(TfmEmailSettings::idConnection), CB_SETCURSEL, ecTls, 0);
  Command(F, TfmEmailSettings::idConnection, CBN_SELCHANGE);
  // Choosing TLS changes the port from 587 to 465 and keeps the host.
  EXPECT_EQ(Text(F.Control(TfmEmailSettings::idServer)), "mail.lan:465");

  SetText(F.Control(TfmEmailSettings::idRecipient), "");
  Command(F, IDOK);
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0].Text, "Please specify your SMTP server and an e-mail address");
  EXPECT_EQ(Shown[0].Type, mtError);
  EXPECT_EQ(F.ModalResult, mrNone);
  // The edit box already says 465, but a refused OK leaves the stored setting alone.
  EXPECT_EQ(EmailServer, "mail.lan:587");

  SetText(F.Control(TfmEmailSettings::idRecipient), "new@x.lan");
  SetText(F.Control(TfmEmailSettings::idPassword), "secret 2");
  Command(F, IDOK);
  EXPECT_EQ(F.ModalResult, mrOk);
  EXPECT_EQ(EmailServer, "mail.lan:465");
  EXPECT_EQ(EmailRecipient, "new@x.lan");
  EXPECT_EQ(EmailPassword, "secret 2");
  EXPECT_EQ(EmailConnection, ecTls);
  EXPECT_TRUE(Caught.empty());
}

TEST_F(EmailSettingsFormTest, ReportsPageHasNoRecipientOrTest) {
  TfmEmailSettings F(euReports);
  Open(F);
  EXPECT_EQ(F.Control(TfmEmailSettings::idRecipient), nullptr);
  EXPECT_EQ(F.Control(TfmEmailSettings::idTest), nullptr);
  SetText(F.Control(TfmEmailSettings::idServer), "");
  Command(F, IDOK);
  EXPECT_EQ(Shown.size(), 1u) << "the server is needed here";
  SetText(F.Control(TfmEmailSettings::idServer), "smtp.lan");
  Command(F, IDOK);
  EXPECT_EQ(F.ModalResult, mrOk);
  EXPECT_EQ(EmailServer, "smtp.lan");
  // With no recipient field on this page, OK must keep the stored address and not empty it.
  EXPECT_EQ(EmailRecipient, "old@x.lan");
}

TEST_F(EmailSettingsFormTest, TestNeedsServerAndAddress) {
  TfmEmailSettings F(euNotifications);
  Open(F);
  // The server is already filled in from SetUp, so only the text without an @ is at fault.
  SetText(F.Control(TfmEmailSettings::idRecipient), "no address");
  Command(F, TfmEmailSettings::idTest);
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0].Text, "Please specify your SMTP server and an e-mail address");
  EXPECT_EQ(Shown[0].Type, mtInformation);
}

TEST_F(EmailSettingsFormTest, StoredConnectionOutOfRangeSelectsNothingAndOKFails) {
  // The value must be stored before the form is created, because that is when the combo box is
  // filled from it.
  EmailConnection = 9;
  TfmEmailSettings F(euQuotaWindow);
  Open(F);
  EXPECT_EQ(F.Fields().Connection, -1);
  Command(F, IDOK);
  // The failure comes as an exception, not as a message; the setting keeps its 9 and the dialog
  // gets no result.
  EXPECT_EQ(Caught.size(), 1u);
  EXPECT_EQ(EmailConnection, 9);
  EXPECT_EQ(F.ModalResult, mrNone);
}

}  // namespace
