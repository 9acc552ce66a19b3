#pragma once

#include <functional>

class ArchivePaths;
class QApplication;
class TfrmMain;

// The program: the application's name, icon, Italian standard dialogs and
// design font, the real platform services and the main window on the
// archive at `paths`, shown centred; then the event loop, whose exit code it
// returns. `shown` runs once the main window is shown (the benchmarks time
// the start-up with it).
int runProgram(QApplication &app, const ArchivePaths &paths, const std::function<void(TfrmMain &)> &shown = {});
