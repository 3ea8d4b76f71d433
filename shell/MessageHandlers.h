#pragma once
// The message boxes and tips that the lower layers ask for (the recorded-file
// list, the engine, the canvas reset, the common message box): installed once
// at start-up, each shows the program's tip dialog over the window on top and
// writes what it showed to the log.
#include <string>
#include <vector>

namespace ombrilo::shell {

void InstallMessageHandlers();
void RemoveMessageHandlers();

// A tip over the top owner of the modal-window stack; texts are Chinese
// source texts (the tip translates them). Logged in the shown language.
// From another thread the tip is handed to the main thread (answer 0).
int ShowFailureTip(const std::wstring& title, const std::vector<std::wstring>& lines, const std::wstring& ok = L"确定",
                   const std::wstring& cancel = L"");

}  // namespace ombrilo::shell
