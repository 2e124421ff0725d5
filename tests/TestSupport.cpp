/*
 * Builds the surroundings that window tests run in: temporary program folders, recorders that take
 * the place of message boxes and the web browser, short time-outs, and helpers for files, geometry
 * and child processes. The recorders install themselves in their constructors and withdraw in
 * their destructors, so one has to live as long as the test needs its records. A folder or file
 * that cannot be prepared ends the run through qFatal, while reading, running a tool and fetching
 * report failure in what they return.
 */
#include "TestSupport.h"

#include "controls/TCurrencyPicker.h"

#include <QLabel>
#include <QToolButton>

#include "TestConfig.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

TDialogRecorder::TDialogRecorder()
{
    // The hook holds a bare pointer to this recorder, which is why the destructor has to replace
    // it.
    SetDialogHook([this](TDialogKind kind, const QString &caption, const QString &text) {
        Shown.append({kind, caption, text});
    });
}

TDialogRecorder::~TDialogRecorder()
{
    SetDialogHook({});
}

int TDialogRecorder::Count(TDialogKind kind) const
{
    return int(std::count_if(Shown.begin(), Shown.end(),
                             [kind](const TShown &shown) { return shown.Kind == kind; }));
}

TProgramFolder::TProgramFolder()
{
    if (!FDir.isValid())
        qFatal("cannot create a temporary folder");
}

void TProgramFolder::WriteRates(const QByteArray &contents) const
{
    WriteFile(QStringLiteral("rates.dat"), contents);
}

void TProgramFolder::WriteFile(const QString &name, const QByteArray &contents) const
{
    QFile file(FilePath(name));
    // A short write counts as a failure too, so that no test goes on with a cut table.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(contents) != contents.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
}

void TProgramFolder::WriteStarterWorldRates() const
{
    WriteFile(QStringLiteral("un-rates.dat"),
              ReadWholeFile(QStringLiteral(VALLUMO_STARTER_WORLD_RATES)));
}

void TProgramFolder::WriteStarterTables() const
{
    WriteRates(ReadWholeFile(QStringLiteral(VALLUMO_STARTER_RATES)));
    WriteStarterWorldRates();
}

void TProgramFolder::SetFileTime(const QString &path, const QDateTime &time)
{
    QFile file(path);
    // The file must be open for its time to be set, and ReadWrite keeps the contents that
    // WriteOnly alone would truncate.
    if (!file.open(QIODevice::ReadWrite)
        || !file.setFileTime(time, QFileDevice::FileModificationTime))
        qFatal("cannot set the time of %s", qPrintable(path));
}

TInstant InstantOf(const QDateTime &at)
{
    // The milliseconds count from the UTC epoch, so the same instant given in two zones yields the
    // same result.
    return TInstant(std::chrono::milliseconds(at.toMSecsSinceEpoch()));
}

TInstant LocalInstant(TDateTime local)
{
    const QDateTime wallClock = QDateTimeFromDateTime(local);
    // Only the date and the clock reading are kept and read afresh as local time, whatever zone
    // the conversion attached to them.
    return InstantOf(QDateTime(wallClock.date(), wallClock.time(), Qt::LocalTime));
}

TMainOptions TProgramFolder::Options(const QString &serverUrl) const
{
    TMainOptions options;
    options.ExecutablePath = ExecutablePath();
    options.ServerUrl = serverUrl;
    // The start waits for its whole refresh, as on a fast network, however
    // busy the machine running the tests; tests of a slow network set the
    // program's own time back.
    options.StartUpTime = std::chrono::minutes(1);
    return options;
}

bool LabelShowsItsWholeText(const TForm2 &form)
{
    const QLabel *label = form.lab_update;
    const QRect room = label->rect();
    // The measurement has to wrap as the label does: without the flag a wrapped text would be
    // measured as one long line and found too wide.
    const int flags = Qt::AlignLeft | Qt::AlignTop | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect needed = label->fontMetrics().boundingRect(room, flags, label->text());
    // The text is checked against rect(), which starts at 0,0, but the neighbours against
    // geometry(), which is in the parent's coordinates.
    return room.contains(needed) && label->geometry().right() < form.SpeedButton1->x()
           && label->y() > form.cur2->geometry().bottom()
           && label->geometry().bottom() < form.height();
}

QByteArray ReadWholeFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a caller cannot tell it from an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TUrlRecorder::TUrlRecorder()
{
    // Qt calls the handler by this name through the meta-object, so Open has to stay a slot that
    // takes a QUrl.
    for (const char *scheme : {"http", "https"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
}

TUrlRecorder::~TUrlRecorder()
{
    for (const char *scheme : {"http", "https"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

TDownloadOptions QuickDownloadOptions()
{
    using namespace std::chrono_literals;
    TDownloadOptions options;
    options.ConnectTimeout = 1s;
    options.StallTimeout = 500ms;
    return options;
}

QStringList FolderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

TToolRun RunTool(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    TToolRun run;
    if (!process.waitForStarted(10000)) {
        run.Output = process.errorString().toUtf8();
        return run;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // kill() does not wait, so the end is awaited here before the last output is read and the
        // QProcess goes out of scope.
        process.waitForFinished(5000);
        run.Output = process.readAll() + "\n(did not end in time)";
        return run;
    }
    run.Output = process.readAll();
    // A crashed tool has no meaningful exit code and keeps the initial -1, as after the early
    // returns above.
    if (process.exitStatus() == QProcess::NormalExit)
        run.ExitCode = process.exitCode();
    return run;
}

TShownWindows::TShownWindows(const QString &homePage)
{
    Folder.WriteRates("USD=2\r\n");
    Main = std::make_unique<TForm2>(Folder.Options());
    // About is declared last in the class and so destroyed first, while the main window it was
    // given still exists.
    About = std::make_unique<TForm3>(homePage, Main.get());
    Main->show();
    About->show();
}

QWidget *TShownWindows::Find(const QString &name) const
{
    if (QWidget *widget = Main->findChild<QWidget *>(name))
        return widget;
    return About->findChild<QWidget *>(name);
}

int FetchToFile(const QString &url, const QString &fileName, const TDownloadOptions &options)
{
    QByteArray body;
    const int result = DownloadFile(url, options, body);
    // A failed download returns before the file is touched, so earlier contents stay as they were.
    if (result != FetchSucceeded)
        return result;
    return ReplaceFileContents(fileName, body) ? FetchSucceeded : FetchFailed;
}
