#include "app/U_Application.h"

#include "BuildConfig.h"
#include "about/Unit3.h"
#include "app/U_SessionBus.h"
#include "controls/U_Fonts.h"
#include "controls/U_Pictures.h"
#include "core/Edition.h"
#include "core/U_DataFiles.h"
#include "core/U_LocalFile.h"
#include "core/U_Rates.h"
#include "details/F_Details.h"
#include "main/F_Main.h"
#include "online/CMSysUtils.h"
#include "online/U_Refresh.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>

#ifdef Q_OS_LINUX
#include <time.h>
#include <unistd.h>
#endif

void SetUpApplication()
{
    // The layout was drawn for Windows fonts; on other systems take the
    // metric-compatible faces so the texts fit their boxes.
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});

    // Every text of the windows has a font of the layout's, but a line edit
    // lays out its empty text in the application's font while it is being
    // made, before it takes its own: with the desktop's font as the default,
    // each start would load a face at a size that no control draws with. So
    // the main window's font is the default; message boxes (U_Dialogs) and
    // menus keep the desktop's.
    const QFont desktop = QApplication::font();
    QApplication::setFont(WindowFont());
    QApplication::setFont(desktop, "QMenu");

    const QString translation = Edition().QtTranslation;
    if (!translation.isEmpty()) {
        auto *translator = new QTranslator(qApp);
        if (translator->load(translation, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

std::chrono::steady_clock::time_point ProcessStartTime()
{
    const auto now = std::chrono::steady_clock::now();
#ifdef Q_OS_LINUX
    // The 22nd field of the process's stat line is its start, in clock
    // ticks after boot; the name in the second may hold blanks and
    // parentheses, so the fields are counted from the last ")".
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return now;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 1).simplified().split(' ');
    bool read = false;
    const qulonglong ticks = fields.size() > 19 ? fields.at(19).toULongLong(&read) : 0;
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    timespec boot{};
    if (!read || perSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &boot) != 0)
        return now;
    const auto sinceBoot =
        std::chrono::seconds(boot.tv_sec) + std::chrono::nanoseconds(boot.tv_nsec);
    const auto age =
        sinceBoot - std::chrono::nanoseconds(qint64(ticks) * 1'000'000'000 / perSecond);
    // Only a plausible age: a start recorded otherwise counts from now.
    if (age >= std::chrono::nanoseconds::zero() && age < std::chrono::minutes(1))
        return now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(age);
#endif
    return now;
}

QString ProgramFilePath(int argc, char **argv)
{
    // Mirrors QCoreApplication::applicationFilePath(): the kernel's own link
    // to the running executable first, argv[0] (a path, or a name found
    // through PATH) otherwise; links resolved either way.
    const QFileInfo running(QStringLiteral("/proc/self/exe"));
    if (running.exists() && running.isSymLink())
        return running.canonicalFilePath();
    if (argc < 1 || !argv[0])
        return QString();
    const QString started = QDir::fromNativeSeparators(QFile::decodeName(argv[0]));
    const QString found = started.contains(QLatin1Char('/'))
                              ? GetFullPath(started)
                              : QStandardPaths::findExecutable(started);
    return found.isEmpty() ? QString() : QFileInfo(found).canonicalFilePath();
}

namespace {

// When this start will fetch, libcurl loads on a background thread while
// the application starts, instead of on the first download. Only a hint:
// a guess that misses costs that download the loading time, no more. The
// UN table, due once a month, is left out: telling would mean reading it
// here at nearly every start, before the window reads it again.
void PreloadHttpWhenDue(const std::optional<TDataPaths> &paths)
{
    if (paths && OnlineRefreshDue(*paths, Now()))
        PreloadHttp();
}

// A write killed before its rename may have left a temporary file beside a
// data file; later starts remove it.
void RemoveLeftoversOfKilledWrites(const TDataPaths &paths)
{
    const QString store = UserDataFolder();
    for (const TDataFile *file : {&paths.Rates, &paths.Banner, &paths.WorldRates, &paths.History}) {
        RemoveLeftoverTemporaries(file->Write);
        const QString stored =
            store.isEmpty() ? QString() : QDir(store).filePath(QFileInfo(file->Write).fileName());
        if (!stored.isEmpty() && stored != file->Write)
            RemoveLeftoverTemporaries(stored);
    }
}

// The UN rates' address of this start: the build's, or its copy on a
// server a test build names; empty when the build fetches none.
QString WorldRatesUrlOf(const TAppConfig &config)
{
    const QString built = QStringLiteral(VALLUMO_WORLD_RATES_URL);
    if (!config.WorldRatesUrl.isEmpty() || built.isEmpty())
        return config.WorldRatesUrl;
    return config.ServerUrl.isEmpty() ? built : config.ServerUrl + QStringLiteral("/un/rates.xml");
}

// The history's address of this start, as the UN rates' (above).
QString HistoryUrlOf(const TAppConfig &config)
{
    const QString built = QStringLiteral(VALLUMO_HISTORY_URL);
    if (!config.HistoryUrl.isEmpty() || built.isEmpty())
        return config.HistoryUrl;
    return config.ServerUrl.isEmpty()
               ? built
               : config.ServerUrl + QStringLiteral("/ecb/eurofxref-hist-90d.xml");
}

// The application and its windows, until the main window is closed.
int RunApplication(int &argc, char **argv, const TAppConfig &config)
{
    // Before any thread: a start that D-Bus would keep waiting three seconds
    // for a session bus it cannot keep names none while Qt asks for it.
    TSessionBusCutOff sessionBus;
    // The start-up budget counts from here, or rather from the process's
    // start: loading the libraries and setting Qt up take their share.
    const auto started = ProcessStartTime();
    // The application title names the program on the task bar and captions
    // its message boxes. The per-user store has a fixed name of its own; files
    // left in the folder once named after the title move there before the
    // look at the data files below.
    QCoreApplication::setApplicationName(Edition().ApplicationTitle);
    MoveOldUserStore();
    // The kept files' places, resolved once for the start, the window and its
    // refresh.
    const QString executable = ProgramFilePath(argc, argv);
    std::optional<TDataPaths> paths;
    if (!executable.isEmpty())
        paths = ResolveDataPaths(executable, config.FolderWritable);
    if (paths)
        RemoveLeftoversOfKilledWrites(*paths);
    PreloadHttpWhenDue(paths);
    QApplication application(argc, argv);
    sessionBus.End();
    // Ties the windows to the edition's menu entry.
    QGuiApplication::setDesktopFileName(Edition().DesktopId);
    QApplication::setWindowIcon(ProgramIcon());
    SetUpApplication();

    TMainOptions options;
    options.ExecutablePath = QCoreApplication::applicationFilePath();
    options.ServerUrl =
        config.ServerUrl.isEmpty() ? QStringLiteral(VALLUMO_SERVER_URL) : config.ServerUrl;
    if (!config.RatesUrl.isEmpty())
        options.RatesUrl = config.RatesUrl;
    else if (config.ServerUrl.isEmpty())
        options.RatesUrl = QStringLiteral(VALLUMO_RATES_URL);
    options.WorldRatesUrl = WorldRatesUrlOf(config);
    options.HistoryUrl = HistoryUrlOf(config);
    options.RefreshTime = config.RefreshTime;
    options.StartUpTime = config.StartUpTime;
    options.Download.CaFile = config.CaFile;
    options.FolderWritable = config.FolderWritable;
    options.Started = started;
    if (paths && QFileInfo(executable) == QFileInfo(options.ExecutablePath))
        options.Paths = paths;
    TForm2 form2(options);
    // The about window is made when it is first opened, a child of the main
    // window: most starts never open it, and building it took a fifth of
    // the memory the start needs beyond a bare window.
    form2.SetAboutWindow(
        [&form2, homePage = options.ServerUrl, form3 = static_cast<TForm3 *>(nullptr)]() mutable {
            if (!form3)
                form3 = new TForm3(homePage, &form2);
            return form3;
        });
    // The rate details window likewise, a window of its own beside the
    // main one, made when F2 or the update label first opens it.
    form2.SetDetailsWindow([&form2, form4 = static_cast<TForm4 *>(nullptr)]() mutable {
        if (!form4)
            form4 = new TForm4(&form2);
        return form4;
    });
    form2.show();
    return QApplication::exec();
}

} // namespace

int RunVallumo(int &argc, char **argv, const TAppConfig &config)
{
    // A refresh still waiting for the network when the window closed was
    // stopped with it, so the program ends by the usual path at once.
    return RunApplication(argc, argv, config);
}
