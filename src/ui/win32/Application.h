#pragma once
// The application object: the forms it owns, the message loop with its idle step, and the handling
// of exceptions that reach the barrier.
#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/win32/Forms.h"

class TApplication {
public:
  // Common controls, the GUI thread's call queue and the exception barrier's handler.
  void Initialize();
  // Frees the forms it owns (each running FormDestroy) and the icon. Called by the entry when the
  // loop has ended; the object itself lives to the end of the process.
  void Finalize();
  std::string Title = "Trafnix";
  // The main form has the taskbar button; the other forms are owned by it.
  bool MainFormOnTaskbar = false;
  // Run shows the main form first.
  bool ShowMainForm = true;
  TForm* MainForm = nullptr;

  // Constructs a form owned by the application and creates it; the first one is the main form.
  template <class T, class... TArgs> T* CreateForm(TArgs&&... Args) {
    auto Owned = std::make_unique<T>(std::forward<TArgs>(Args)...);
    T* Form = Owned.get();
    FOwned.push_back(Owned.release());
    if (!MainForm) MainForm = Form;
    Form->Create();
    return Form;
  }

  // The message loop; returns at once without a main form, else when Terminate was called.
  void Run();
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // One message, running the idle step first when none is waiting (blocks until one arrives).
  void HandleMessage();
  // Handles every message waiting now, then returns.
  void ProcessMessages();

  // The program's icon (owned); forms created later use it, the main form gets it at once.
  void SetIcon(HICON Icon);
  HICON Icon() const { return FIcon ? FIcon : LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION)); }

  // An error box with the message; EAbort shows nothing. OnException, when set, replaces the box.
  void HandleException(std::exception_ptr Error);
  std::function<void(const std::string& Message)> OnException;

  // Idle handlers (the actions' update handlers): run when the queue runs empty.
  int AddIdleHandler(std::function<void()> Handler);
  void RemoveIdleHandler(int Id);

  void FormFreed(TForm* Form);

private:
  bool ProcessMessage(MSG& Msg);  // false on WM_QUIT
  void Idle();
  std::vector<TForm*> FOwned;
  std::vector<std::pair<int, std::function<void()>>> FIdle;
  int FNextIdle = 1;
  bool FTerminated = false;
  HICON FIcon = nullptr;
};

TApplication& Application();
