/*
 * Supplies what a trace route adds to the shared echo-tool window: its checkbox, its four result
 * columns, its texts, and the copy between controls and saved settings. A run reads its parameters
 * straight from the controls, so it does not depend on the settings having been written first.
 */
#include "tools/win32/TraceRouteForm.h"

#include "common/Language.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"

void TTraceRouteForm::CreateOptions(int Y) {
  cbEnableResolving.Create(Handle(), "", 10, Y + 2, 300);
}

// TranslateUI captions these columns by position, 0 to 3, so adding or moving one here means
// renumbering there.
std::vector<std::pair<std::string, int>> TTraceRouteForm::Columns() const {
  return {{"Hop", 40}, {"IP Address", 100}, {"Host Name", 120}, {"Response Time", 100}};
}

void TTraceRouteForm::TranslateUI() {
  TEchoToolForm::TranslateUI();
  SetCaption(Translate("Trace Route"));
  lblInfo.SetText(Translate("Trace route allows you to determine the path a packet is taking across the Internet. "
                            "Enter a host name or IP address."));
  cbEnableResolving.SetText(Translate("Resolve Addresses to Host Names"));
  ListView.SetColumnCaption(0, Translate("Hop"));
  ListView.SetColumnCaption(1, Translate("IP Address"));
  ListView.SetColumnCaption(2, Translate("Host Name"));
  ListView.SetColumnCaption(3, Translate("Response Time"));
}

void TTraceRouteForm::SettingsToControls() {
  SetHostHistory(CommaTextToList(TraceRouteHostName));
  SpinTimeOut.SetValue(TraceRouteTimeOut);
  cbEnableResolving.SetChecked(TraceRouteEnableResolving);
}

void TTraceRouteForm::ControlsToSettings() {
  TraceRouteHostName = ListToCommaText(HostHistory());
  // The cast keeps the low 16 bits, so the spin box must stay within 65535; 65536 would be stored
  // as 0.
  TraceRouteTimeOut = static_cast<uint16_t>(SpinTimeOut.GetValue());
  TraceRouteEnableResolving = cbEnableResolving.Checked();
}

std::unique_ptr<TToolThread> TTraceRouteForm::CreateRunThread(const std::string& Host) {
  TTraceParams Params;
  Params.Host = Host;
  Params.Resolve = cbEnableResolving.Checked();
  Params.TimeOut = static_cast<uint16_t>(SpinTimeOut.GetValue());
  return std::make_unique<TTraceThread>(Params, CreatePingNetwork());
}

TTraceRouteForm* ShowTraceRouteForm() { return ShowEchoToolForm<TTraceRouteForm>(); }
