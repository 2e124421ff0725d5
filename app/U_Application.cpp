#include "app/U_Application.h"

#include "BuildConfig.h"
#include "about/Unit3.h"
#include "app/Edition.h"
#include "main/F_Main.h"
#include "main/U_Pictures.h"
#include "online/CMSysUtils.h"
#include "online/U_Refresh.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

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

    const QString translation = Edition().QtTranslation;
    if (!translation.isEmpty()) {
        auto *translator = new QTranslator(qApp);
        if (translator->load(translation, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

namespace {

// The executable as it was started, before the application object (which
// knows it for certain) exists: argv[0] when it names a file by its path.
// Empty otherwise, for instance for a program found through PATH.
QString StartedExecutable(int argc, char **argv)
{
    if (argc < 1 || !argv[0])
        return QString();
    const QString started = QDir::fromNativeSeparators(QFile::decodeName(argv[0]));
    if (!started.contains(QLatin1Char('/')))
        return QString();
    const QString path = GetFullPath(started);
    return QFileInfo(path).isFile() ? path : QString();
}

// When this start will fetch, libcurl loads on a background thread while
// the application starts, instead of on the first download. Only a hint:
// a guess that misses costs that download the loading time, no more.
void PreloadHttpWhenDue(int argc, char **argv)
{
    const QString executable = StartedExecutable(argc, argv);
    if (executable.isEmpty())
        return;
    const TOnlineConfig config{QString(), QFileInfo(executable).absolutePath(), executable};
    if (OnlineRefreshDue(config, Now()))
        PreloadHttp();
}

} // namespace

int RunVallumo(int &argc, char **argv, const TAppConfig &config)
{
    PreloadHttpWhenDue(argc, argv);
    QApplication application(argc, argv);
    // The application title names the program on the task bar and captions
    // its message boxes.
    QApplication::setApplicationName(Edition().ApplicationTitle);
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
    TForm2 form2(options);
    TForm3 form3(options.ServerUrl, &form2);
    form2.SetAboutWindow(&form3);
    form2.show();
    return QApplication::exec();
}
