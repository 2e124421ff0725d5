#include "TestConfig.h"
#include "TestSupport.h"

#include "core/U_DataFiles.h"
#include "core/U_LocalFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The shipped program has no test hook, but Qt itself tells, on standard
// error, each time a window's painting reaches the screen: the lines
// "qt.widgets.painting: Flushing <region> of <widget>". A flush happens only
// from the event loop (an update request is a posted event), so the first
// one of the main window says that the start-up is over and the window
// shown; the next ones come from the amount field's blinking caret, a timer
// of the event loop, and say that the program still answers.
void ReportPainting(QProcessEnvironment &environment)
{
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("qt.widgets.painting=true"));
    environment.insert(QStringLiteral("QT_FORCE_STDERR_LOGGING"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"),
                       QStringLiteral("%{if-category}%{category}: %{endif}%{message}"));
}

// Reads the program's merged output until the main window (object name
// Form2) has been flushed to the screen that many times, the program ended
// or the time ran out; the flushes seen. Its other lines go to *output (the
// first 4 KiB), to say what the program said instead.
int WaitForMainWindowFlushes(QProcess &program, int wanted, int milliseconds, QByteArray *output)
{
    int seen = 0;
    const QDeadlineTimer deadline(milliseconds);
    while (seen < wanted && !deadline.hasExpired()) {
        if (!program.canReadLine()) {
            if (program.state() != QProcess::Running)
                break;
            program.waitForReadyRead(100);
            continue;
        }
        const QByteArray line = program.readLine();
        if (line.startsWith("qt.widgets.painting: Flushing ")
            && line.trimmed().endsWith("name=\"Form2\")"))
            ++seen;
        else if (!line.startsWith("qt.widgets.painting:") && output->size() < 4096)
            output->append(line);
    }
    return seen;
}

// The program in the folder with the starter rates and a banner file, both
// fresh: the program has no reason to go online.
void LayFreshProgram(const TProgramFolder &folder, const QByteArray &rates)
{
    QVERIFY(QFile::copy(QStringLiteral(VALLUMO_ENGLISH_EXE), folder.ExecutablePath()));
    QFile::setPermissions(folder.ExecutablePath(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!rates.isEmpty());
    folder.WriteRates(rates);
    const QDateTime now = QDateTime::currentDateTime();
    TProgramFolder::SetFileTime(folder.RateFile(), now);
    QVERIFY(QFile::copy(QStringLiteral(VALLUMO_TEST_DATA "/banner.png"),
                        folder.FilePath(QStringLiteral("Vallumo.dat"))));
    QFile::setPermissions(folder.FilePath(QStringLiteral("Vallumo.dat")),
                          QFile::ReadOwner | QFile::WriteOwner);
    TProgramFolder::SetFileTime(folder.FilePath(QStringLiteral("Vallumo.dat")), now);
}

void EndProcess(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

// Starts the built program itself, as a user would, in a folder of its own.
class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    // The currency names come from ICU at build time only: the programs
    // need no ICU library of their own (Qt may load one for itself).
    void linksNoIcu_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("English") << QStringLiteral(VALLUMO_ENGLISH_EXE);
        if (QFile::exists(QStringLiteral(VALLUMO_GERMAN_EXE)))
            QTest::newRow("German") << QStringLiteral(VALLUMO_GERMAN_EXE);
    }
    void linksNoIcu()
    {
        QFETCH(QString, program);
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"), {QStringLiteral("--dynamic"), program});
        QVERIFY2(readelf.waitForFinished(30000), qPrintable(readelf.errorString()));
        QCOMPARE(readelf.exitCode(), 0);
        const QByteArray dynamic = readelf.readAllStandardOutput();
        QVERIFY2(dynamic.contains("(NEEDED)"), dynamic.constData());
        QVERIFY2(!dynamic.contains("libicu"), dynamic.constData());
    }

    void startsAndStaysUpWithItsRateFile()
    {
        TProgramFolder folder;
        const QByteArray rates = ReadWholeFile(QStringLiteral(VALLUMO_STARTER_RATES));
        LayFreshProgram(folder, rates);
        if (QTest::currentTestFailed())
            return;

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        ReportPainting(environment);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        const auto stop = qScopeGuard([&program] {
            program.kill();
            program.waitForFinished(5000);
        });
        program.start(folder.ExecutablePath(), {});
        QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
        // A start that hangs (a rate file that never opens, a server that
        // never answers) draws no window: only one drawn, and drawn again
        // by its event loop, passes. Generous bounds for a busy machine.
        QByteArray output;
        QVERIFY2(WaitForMainWindowFlushes(program, 1, 30000, &output) == 1,
                 ("the main window was never drawn\n" + output).constData());
        QVERIFY2(WaitForMainWindowFlushes(program, 1, 10000, &output) == 1,
                 ("the main window was drawn once, and then no more\n" + output).constData());
        QCOMPARE(program.state(), QProcess::Running);

        EndProcess(program);
        QCOMPARE(ReadWholeFile(folder.RateFile()), rates);
    }

    // A user without a session bus whose home cannot be written (a service
    // account, HOME=/nonexistent), on an X display: D-Bus would start a bus
    // through dbus-launch, which cannot keep it without writing below the
    // home and stops it again, three seconds later. The program asks for
    // none: the stand-in dbus-launch found first on the path (when the
    // system has none of its own) is never run, and the window comes up.
    void startsWithoutSessionBusOrWritableHome()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xvfb.isEmpty() || xdotool.isEmpty())
            QSKIP("needs Xvfb and xdotool");
        TProgramFolder folder;
        LayFreshProgram(folder, ReadWholeFile(QStringLiteral(VALLUMO_STARTER_RATES)));
        if (QTest::currentTestFailed())
            return;
        QTemporaryDir tools;
        const QString launched = tools.filePath(QStringLiteral("dbus-launch.ran"));
        const QString standIn = tools.filePath(QStringLiteral("dbus-launch"));
        {
            QFile script(standIn);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\n: > \"$0.ran\"\nexit 1\n");
        }
        QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // A display of its own: Xvfb writes the number it took.
        QProcess display;
        display.start(xvfb,
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("800x600x24"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        const auto endDisplay = qScopeGuard([&display] { EndProcess(display); });
        QVERIFY2(display.waitForStarted(10000), qPrintable(display.errorString()));
        QByteArray number;
        const QDeadlineTimer displayDeadline(20000);
        while (!number.endsWith('\n') && display.state() == QProcess::Running
               && !displayDeadline.hasExpired()) {
            display.waitForReadyRead(100);
            number += display.readAllStandardOutput();
        }
        QVERIFY2(number.endsWith('\n'), "Xvfb named no display");
        const QString name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

        QProcessEnvironment environment;
        environment.insert(QStringLiteral("DISPLAY"), name);
        environment.insert(QStringLiteral("HOME"), tools.filePath(QStringLiteral("missing")));
        environment.insert(QStringLiteral("PATH"), tools.path() + QStringLiteral(":/usr/bin:/bin"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        const auto endProgram = qScopeGuard([&program] { EndProcess(program); });
        program.start(folder.ExecutablePath(), {});
        QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));

        QProcess search;
        QProcessEnvironment searchEnvironment = QProcessEnvironment::systemEnvironment();
        searchEnvironment.insert(QStringLiteral("DISPLAY"), name);
        search.setProcessEnvironment(searchEnvironment);
        search.start(xdotool, {QStringLiteral("search"), QStringLiteral("--sync"),
                               QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                               QString::number(program.processId())});
        const auto endSearch = qScopeGuard([&search] { EndProcess(search); });
        QVERIFY2(search.waitForFinished(20000), "no window of the program was mapped");
        QVERIFY(!search.readAllStandardOutput().trimmed().isEmpty());
        QCOMPARE(program.state(), QProcess::Running);
        QVERIFY2(!QFile::exists(launched), "the program had dbus-launch start a bus");
    }

    // Writes killed before their rename left temporary files beside the
    // program and in the per-user folder; the next start removes those old
    // enough not to be a write under way, and nothing else.
    void startRemovesLeftoversOfKilledWrites()
    {
        TProgramFolder folder;
        QVERIFY(QFile::copy(QStringLiteral(VALLUMO_ENGLISH_EXE), folder.ExecutablePath()));
        QFile::setPermissions(folder.ExecutablePath(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QTemporaryDir dataHome;
        const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        const QString store = UserDataFolder();
        qputenv("XDG_DATA_HOME", savedHome);
        QVERIFY(QDir().mkpath(store));
        const QDateTime now = QDateTime::currentDateTime();
        const auto lay = [now](const QString &path, int minutesOld) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("USD=2\r\n") == 7);
            file.close();
            TProgramFolder::SetFileTime(path, now.addSecs(-60 * minutesOld));
        };
        lay(folder.RateFile(), 0); // fresh: nothing to fetch
        QVERIFY(QFile::copy(QStringLiteral(VALLUMO_TEST_DATA "/banner.png"),
                            folder.FilePath(QStringLiteral("Vallumo.dat"))));
        QFile::setPermissions(folder.FilePath(QStringLiteral("Vallumo.dat")),
                              QFile::ReadOwner | QFile::WriteOwner);
        TProgramFolder::SetFileTime(folder.FilePath(QStringLiteral("Vallumo.dat")), now);
        const QString infix = QLatin1String(TemporaryInfix);
        const QStringList old = {
            folder.FilePath(QStringLiteral("rates.dat") + infix + "HTTGml"),
            folder.FilePath(QStringLiteral("Vallumo.dat") + infix + "x7Kq2P"),
            QDir(store).filePath(QStringLiteral("rates.dat") + infix + "Zz09zz")};
        for (const QString &path : old)
            lay(path, 30);
        const QString young = folder.FilePath(QStringLiteral("rates.dat") + infix + "young1");
        lay(young, 1);
        lay(folder.FilePath(QStringLiteral("rates.dat.HTTGml")), 30); // not the program's name
        const QStringList kept = {QStringLiteral("Vallumo"), QStringLiteral("Vallumo.dat"),
                                  QStringLiteral("rates.dat"), QStringLiteral("rates.dat.HTTGml"),
                                  QFileInfo(young).fileName()};

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        const auto stop = qScopeGuard([&program] {
            program.kill();
            program.waitForFinished(5000);
        });
        program.start(folder.ExecutablePath(), {});
        QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
        const QDeadlineTimer deadline(20000);
        while (FolderEntries(folder.Path()) != kept && program.state() == QProcess::Running
               && !deadline.hasExpired())
            program.waitForFinished(50);

        QCOMPARE(FolderEntries(folder.Path()), kept);
        QCOMPARE(FolderEntries(store), QStringList());
        QCOMPARE(program.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "test_program.moc"
