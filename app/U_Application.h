#pragma once

#include "main/F_Main.h"

#include <QString>

#include <chrono>

// What a build of the program is started with: the settings it was built
// with, unless a test build of it says otherwise.
struct TAppConfig
{
    QString ServerUrl; // empty: the server address the program was built with
    // Empty: the rate address the program was built with (the server's when
    // the build names none), or the rate address on ServerUrl when that is
    // given.
    QString RatesUrl;
    // Empty: the UN rates' address the program was built with, or, when
    // ServerUrl is given, the copy on it (none when the build names none).
    QString WorldRatesUrl;
    // Empty: the history's address the program was built with, or, when
    // ServerUrl is given, the copy on it (none when the build names none).
    QString HistoryUrl;
    // The time the start's online refresh may take in all, and how long the
    // start waits for it before the window opens.
    std::chrono::milliseconds RefreshTime = DefaultRefreshTime;
    std::chrono::milliseconds StartUpTime = StartUpBudget;
    // A PEM file of the authorities trusted for https in place of the
    // system's trust store. Only the loopback test build sets it; the
    // program reads no such setting.
    QString CaFile;
    // Whether a folder may be written to; empty: the user's own right to
    // write. Only the loopback test build sets it (root may write anywhere).
    TFolderCheck FolderWritable;
};

// The program: sets the application up, creates the main window (whose
// creation runs the whole start-up; the about window is made when it is
// first opened), and runs the event loop until the main window is closed.
int RunVallumo(int &argc, char **argv, const TAppConfig &config = {});

// Application-wide set-up shared by the program and the GUI tests: font
// substitutes for the Windows fonts of the layout, the main window's font as
// the default (menus keep the desktop's), and the edition's Qt translation
// for the standard dialog buttons.
void SetUpApplication();

// The moment the process started, on the steady clock (from the kernel's
// record of it where there is one; otherwise now).
std::chrono::steady_clock::time_point ProcessStartTime();

// The program's executable, symbolic links resolved, as
// QCoreApplication::applicationFilePath() will give it, for use before the
// application object exists. Empty when it cannot be found.
QString ProgramFilePath(int argc, char **argv);
