/*
 * Supplies the ping-specific parts of a shared echo tool window: an extra spin box, the result
 * columns, the translated texts and the thread that does the work. Stored settings reach the
 * controls through SettingsToControls and return through ControlsToSettings. A run reads the spin
 * boxes directly, so it uses what the window shows at that moment, not the stored values.
 */
#include "tools/win32/PingForm.h"

#include "common/Language.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"

void TPingForm::CreateOptions(int Y) {
  lblEcho.Create(Handle(), "", 10, Y + 4, 200, 17);
  SpinAttempts.Create(Handle(), 220, Y, 64);
  // The bounds 1 to 100 lie well inside uint16_t, to which the value is narrowed when it is read
  // back.
  SpinAttempts.SetMin(1);
  SpinAttempts.SetMax(100);
  SpinAttempts.SetIncrement(1);
}

std::vector<std::pair<std::string, int>> TPingForm::Columns() const {
  return {{"#", 40}, {"IP address", 150}, {"Response Time", 100}, {"TTL", 60}};
}

void TPingForm::TranslateUI() {
  TEchoToolForm::TranslateUI();
  SetCaption(Translate("Ping"));
  lblInfo.SetText(Translate("Sends out an echo request to a specific computer on the network. It can be used to check "
                            "communication links or to check whether the specific host exists or is running."));
  lblEcho.SetText(Translate("Number of echo requests"));
  // "#" and "TTL" read the same in every language.
  ListView.SetColumnCaption(1, Translate("IP address"));
  // The index counts from zero in the order Columns() gives, so reordering that list means
  // changing the indexes here.
  ListView.SetColumnCaption(2, Translate("Response Time"));
}

void TPingForm::SettingsToControls() {
  SetHostHistory(CommaTextToList(PingHostName));
  SpinTimeOut.SetValue(PingTimeOut);
  SpinAttempts.SetValue(PingEchoPackets);
}

void TPingForm::ControlsToSettings() {
  PingHostName = ListToCommaText(HostHistory());
  PingTimeOut = static_cast<uint16_t>(SpinTimeOut.GetValue());
  PingEchoPackets = static_cast<uint16_t>(SpinAttempts.GetValue());
}

std::unique_ptr<TToolThread> TPingForm::CreateRunThread(const std::string& Host) {
  TPingParams Params;
  Params.Host = Host;
  Params.Attempts = static_cast<uint16_t>(SpinAttempts.GetValue());
  Params.TimeOut = static_cast<uint16_t>(SpinTimeOut.GetValue());
  return std::make_unique<TPingThread>(Params, CreatePingNetwork());
}

TPingForm* ShowPingForm() { return ShowEchoToolForm<TPingForm>(); }
