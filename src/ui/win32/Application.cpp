#include "ui/win32/Application.h"

#include <commctrl.h>

#include <algorithm>

#include "common/Barrier.h"
#include "common/CallQueue.h"
#include "common/Exceptions.h"
#include "common/Language.h"
#include "ui/win32/MessageBox.h"
#include "ui/win32/UtilWindow.h"

TApplication& Application() {
  static TApplication A;
  return A;
}

void TApplication::Finalize() {
  // Forms still owned go newest first, each running its FormDestroy.
  while (!FOwned.empty()) {
    // Taken afresh from the back each time, as a FormDestroy may free other forms.
    TForm* F = FOwned.back();
    F->DestroyHandle();
    delete F;  // removes itself from FOwned
  }
  MainForm = nullptr;
  if (FIcon) DestroyIcon(FIcon);
  FIcon = nullptr;
}

void TApplication::Initialize() {
  INITCOMMONCONTROLSEX Controls{sizeof Controls, ICC_WIN95_CLASSES | ICC_INTERNET_CLASSES};
  InitCommonControlsEx(&Controls);
  UtilWindow();
  // A start after an earlier run ended (the tests start one per case): modal loops run again.
  FTerminated = false;
  SetExceptionHandler([this](std::exception_ptr E) { HandleException(E); });
}

void TApplication::Run() {
  if (!MainForm) return;
  FTerminated = false;
  if (ShowMainForm) MainForm->Show();
  while (!FTerminated) HandleMessage();
}

void TApplication::Terminate() {
  if (!FTerminated) PostQuitMessage(0);
}

bool TApplication::ProcessMessage(MSG& Msg) {
  // Reached only from ProcessMessages, since HandleMessage deals with the quit message itself.
  if (Msg.message == WM_QUIT) {
    FTerminated = true;
    return false;
  }
  TForm* Active = Screen().ActiveForm();
  if (Active && Active->OnKeyDown && (Msg.message == WM_KEYDOWN || Msg.message == WM_SYSKEYDOWN) &&
      Active->OnKeyDown(Msg.wParam))
    return true;
  // Dialog keys such as Tab are used up here and must not be dispatched a second time.
  if (Active && Active->DialogKeys && IsDialogMessageW(Active->Handle(), &Msg)) return true;
  TranslateMessage(&Msg);
  DispatchMessageW(&Msg);
  return true;
}

void TApplication::HandleMessage() {
  MSG Msg;
  // Only looks, leaving the message for GetMessageW; the handlers therefore run before the wait.
  if (!PeekMessageW(&Msg, nullptr, 0, 0, PM_NOREMOVE)) Idle();
  const BOOL R = GetMessageW(&Msg, nullptr, 0, 0);
  if (R == -1) return;
  if (R == 0) {
    FTerminated = true;
    return;
  }
  ProcessMessage(Msg);
}

void TApplication::ProcessMessages() {
  MSG Msg;
  while (PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE))
    if (!ProcessMessage(Msg)) break;
}

void TApplication::Idle() {
  // A copy: a handler may add or remove handlers.
  const auto Handlers = FIdle;
  // A handler removed by an earlier one still runs in this pass; one added waits for the next.
  for (auto& H : Handlers) RunGuarded(H.second);
}

int TApplication::AddIdleHandler(std::function<void()> Handler) {
  FIdle.push_back({FNextIdle, std::move(Handler)});
  // Ids count up and are not reused, so an old id cannot remove a newer handler.
  return FNextIdle++;
}

void TApplication::RemoveIdleHandler(int Id) {
  FIdle.erase(std::remove_if(FIdle.begin(), FIdle.end(), [Id](auto& H) { return H.first == Id; }), FIdle.end());
}

void TApplication::SetIcon(HICON Icon) {
  if (FIcon) DestroyIcon(FIcon);
  FIcon = Icon;
  if (MainForm && MainForm->Handle()) {
    SendMessageW(MainForm->Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(Icon));
    SendMessageW(MainForm->Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(Icon));
  }
}

void TApplication::HandleException(std::exception_ptr Error) {
  std::string Message;
  try {
    std::rethrow_exception(Error);
  } catch (const EAbort&) {
    return;
  } catch (const std::exception& E) {
    Message = E.what();
  } catch (...) {
    Message = Translate("Unknown exception");
  }
  if (OnException) {
    OnException(Message);
    return;
  }
  const TForm* Active = Screen().ActiveForm();
  ShowMessageBox(Active ? Active->Handle() : nullptr, Message, mtError);
}

void TApplication::FormFreed(TForm* Form) {
  FOwned.erase(std::remove(FOwned.begin(), FOwned.end(), Form), FOwned.end());
  if (MainForm == Form) MainForm = nullptr;
}
