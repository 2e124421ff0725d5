#pragma once

#include "main/F_Main.h"
#include "main/U_Dialogs.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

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
    static void SetFileTime(const QString &path, const QDateTime &time);

    // Options for a main window living in this folder; the server address
    // points nowhere unless given.
    TMainOptions Options(const QString &serverUrl = QStringLiteral("http://127.0.0.1:9")) const;

private:
    QTemporaryDir FDir;
};

QByteArray ReadWholeFile(const QString &path);

// A command-line tool's run: its exit code (-1 when it could not be started
// or did not end in time) and what it wrote to standard output and error.
struct TToolRun
{
    int ExitCode = -1;
    QByteArray Output;
};
TToolRun RunTool(const QString &program, const QStringList &arguments, int timeoutMs = 120000);
