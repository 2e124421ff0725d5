// A test build of the program: the same start-up, fetching from the server
// named in VALLUMO_TEST_SERVER_URL (the rates from VALLUMO_TEST_RATES_URL when
// set), trusting for https the authorities in the PEM file named in
// VALLUMO_TEST_CA_FILE when set, and reporting on standard output what the
// main window shows at the moment it first appears, and whether libcurl was
// loaded by then. The program itself reads none of these: only this
// build does.
//
// VALLUMO_TEST_REFRESH_TIME and VALLUMO_TEST_STARTUP_TIME set the time in
// milliseconds that the start's online refresh may take in all, and how long
// the start waits for it before the window opens. A line "close" on standard input closes
// the main window, as its close button does.
//
// VALLUMO_TEST_READONLY_FOLDER names a folder that this build takes as not
// writable, as a program folder owned by the system is for its users; root,
// who runs the tests on a build machine, may write into any folder.

#include "app/U_Application.h"
#include "controls/TAmountEdit.h"
#include "controls/TCurrencyPicker.h"
#include "core/U_DataFiles.h"
#include "main/F_Main.h"
#include "online/CMSysUtils.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

// Whether libcurl is in the process: the program loads it only to fetch.
bool CurlMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libcurl");
}

class TShowReporter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *form = event->type() == QEvent::Show ? qobject_cast<TForm2 *>(watched) : nullptr;
        if (form && !FReported) {
            FReported = true;
            const QString line = QStringLiteral("shown|%1|%2|%3|%4\n")
                                     .arg(form->cur2->EntryText(form->cur2->Selection()),
                                          form->ed2->text(), form->lab_update->text(),
                                          CurlMapped() ? QStringLiteral("curl") : QString());
            std::fputs(line.toUtf8().constData(), stdout);
            std::fflush(stdout);
        }
        return false;
    }

private:
    bool FReported = false;
};

// Closes the main window when standard input says "close".
void WatchStandardInput(QCoreApplication *application)
{
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, application);
    QObject::connect(notifier, &QSocketNotifier::activated, application, [notifier] {
        char buffer[64];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            notifier->setEnabled(false); // the end of the input
            return;
        }
        if (!QByteArray(buffer, int(n)).contains("close"))
            return;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<TForm2 *>(window))
                window->close();
    });
}

void InstallShowReporter()
{
    QCoreApplication *application = QCoreApplication::instance();
    application->installEventFilter(new TShowReporter(application));
    WatchStandardInput(application);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallShowReporter)

int main(int argc, char **argv)
{
    TAppConfig config;
    config.ServerUrl = qEnvironmentVariable("VALLUMO_TEST_SERVER_URL");
    if (config.ServerUrl.isEmpty()) {
        std::fputs("VALLUMO_TEST_SERVER_URL is not set\n", stderr);
        return 2;
    }
    const QString readOnly = qEnvironmentVariable("VALLUMO_TEST_READONLY_FOLDER");
    if (!readOnly.isEmpty()) {
        const QString canonical = QFileInfo(readOnly).canonicalFilePath();
        config.FolderWritable = [canonical](const QString &folder) {
            return QFileInfo(folder).canonicalFilePath() != canonical
                   && QFileInfo(folder).isWritable();
        };
    }
    config.RatesUrl = qEnvironmentVariable("VALLUMO_TEST_RATES_URL");
    bool given = false;
    const int refreshTime = qEnvironmentVariableIntValue("VALLUMO_TEST_REFRESH_TIME", &given);
    if (given)
        config.RefreshTime = std::chrono::milliseconds(refreshTime);
    const int startUpTime = qEnvironmentVariableIntValue("VALLUMO_TEST_STARTUP_TIME", &given);
    if (given)
        config.StartUpTime = std::chrono::milliseconds(startUpTime);
    config.CaFile = qEnvironmentVariable("VALLUMO_TEST_CA_FILE");
    return RunVallumo(argc, argv, config);
}
