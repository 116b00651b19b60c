#pragma once
// The About box: product name, version and build kind, the notices, links to the web site and the
// contact page, and a button that asks the main window for an update check. Each one shown frees
// itself when it closes.
#include <functional>
#include <string>

#include "shell/UpdateCheck.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Forms.h"
#include "ui/win32/LinkLabel.h"

extern const char* const MakerWebSite;
extern const char* const MakerContactPage;

// "Version 6.2.0 64-bit" and the maker's line, as the box shows them.
std::string AboutVersionInfo(const TProgramVersion& Version);

class TAboutForm : public TForm {
public:
  TAboutForm();
  TPanel Panel;
  TLabel lblProdName;
  TImage imgLogo;
  TLabel lblVerInfo;
  TPanel PanelReg;
  TLabel lblRegInfo;
  TLinkLabel lblWww;
  TLinkLabel lblContact;
  TLabel LabelCopy;
  TButton bbCheckUpdates;
  TButton btOk;
  // Opens an address through the shell; the tests replace it.
  std::function<void(const std::string& Address)> OpenLink;

  void btOkClick();
  void bbCheckUpdatesClick();
  void lblWwwClick();
  void lblContactClick();

protected:
  void CreateParams(TCreateParams& Params) override;
  void FormCreate() override;
  void FormShow() override;
  void FormClose(TCloseAction& Action) override;

private:
  TDerivedFont FNameFont{true, false, 11};
};

// A new About box, shown without waiting; the pointer is valid until it closes.
TAboutForm* ShowAboutBox();
