#pragma once

#include "about/Unit3.h"
#include "controls/TSpinButton.h"
#include "controls/U_Dialogs.h"
#include "main/F_Main.h"
#include "online/CMSysUtils.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// A spin button's auto-repeat, shortened, and whether a press is held.
class TSpinButtonProbe
{
public:
    static void SetRepeatIntervals(TSpinButton &button, int firstMs, int nextMs)
    {
        button.FFirstInterval = firstMs;
        button.FNextInterval = nextMs;
    }
    static bool IsHeld(const TSpinButton &button)
    {
        return button.FPressedHalf != TSpinButton::NoHalf;
    }
};

// What the tests look at inside the main window: its calculator and the
// regional settings it read.
class TForm2Probe
{
public:
    static const TConverter &Converter(const TForm2 &form) { return form.FConverter; }
    static QString RateFileName(const TForm2 &form) { return form.RateFileName(); }
    // The start's refresh goes on behind the open window.
    static bool Refreshing(const TForm2 &form) { return form.FRefresh != nullptr; }
    static const TFormatSettings &FormatSettings(const TForm2 &form)
    {
        return form.FFormatSettings;
    }
};

// Answers the program's message boxes during a test and remembers them.
class TDialogRecorder
{
public:
    struct TShown
    {
        TDialogKind Kind;
        QString Caption;
        QString Text;
    };

    TDialogRecorder();
    ~TDialogRecorder();

    QList<TShown> Shown;
    int Count(TDialogKind kind) const;
    QString LastText() const { return Shown.isEmpty() ? QString() : Shown.back().Text; }
};

// A program folder of its own: a temporary folder that holds the (pretend)
// executable path, the rate file and the banner file.
class TProgramFolder
{
public:
    TProgramFolder();

    QString Path() const { return FDir.path(); }
    QString ExecutablePath() const { return FDir.filePath(QStringLiteral("Vallumo")); }
    QString RateFile() const { return FDir.filePath(QStringLiteral("rates.dat")); }
    QString FilePath(const QString &name) const { return FDir.filePath(name); }

    void WriteRates(const QByteArray &contents) const;
    void WriteFile(const QString &name, const QByteArray &contents) const;
    // The starter UN table as the kept one; with the starter rate file too.
    void WriteStarterWorldRates() const;
    void WriteStarterTables() const;
    static void SetFileTime(const QString &path, const QDateTime &time);

    // Options for a main window living in this folder; the server address
    // points nowhere unless given. The start waits for its whole refresh.
    TMainOptions Options(const QString &serverUrl = QStringLiteral("http://127.0.0.1:9")) const;

private:
    QTemporaryDir FDir;
};

QByteArray ReadWholeFile(const QString &path);

// Whether the main window's update label shows all of its text: on one line
// or wrapped, inside its rectangle, left of the about button and below the
// pickers.
bool LabelShowsItsWholeText(const TForm2 &form);

// The instant a QDateTime names, and the instant of a local wall-clock
// reading (a file's date plus an age, say) in the zone in force.
TInstant InstantOf(const QDateTime &at);
TInstant LocalInstant(TDateTime local);

// Stands in for the web browser: remembers every http and https address the
// desktop is asked to open while it lives.
class TUrlRecorder : public QObject
{
    Q_OBJECT

public:
    TUrlRecorder();
    ~TUrlRecorder() override;

    QList<QUrl> Opened;

public slots:
    void Open(const QUrl &url) { Opened.append(url); }
};

// Short download time-outs, so that a dead server costs a test a second.
TDownloadOptions QuickDownloadOptions();

// Fetches the address (DownloadFile) and writes the body into the file
// (ReplaceFileContents), as the refresh does; the download's result, or
// FetchFailed when the write failed.
int FetchToFile(const QString &url, const QString &fileName, const TDownloadOptions &options);

// A start's refresh session with the quick options.
inline TRefreshSession QuickSession()
{
    return TRefreshSession(DefaultRefreshTime, QuickDownloadOptions());
}

// The names in a folder, hidden ones included, sorted.
QStringList FolderEntries(const QString &folder);

// A command-line tool's run: its exit code (-1 when it could not be started
// or did not end in time) and what it wrote to standard output and error.
struct TToolRun
{
    int ExitCode = -1;
    QByteArray Output;
};
TToolRun RunTool(const QString &program, const QStringList &arguments, int timeoutMs = 120000);

// Both windows shown, as a user meets them: the main window started with a
// one-line rate file in a folder of its own, and the about window over it.
class TShownWindows
{
public:
    explicit TShownWindows(const QString &homePage);

    // The control of that object name in either window, or nullptr.
    QWidget *Find(const QString &name) const;

    TProgramFolder Folder;
    TDialogRecorder Dialogs;
    std::unique_ptr<TForm2> Main;
    std::unique_ptr<TForm3> About;
};
