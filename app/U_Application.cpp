#include "app/U_Application.h"

#include "BuildConfig.h"
#include "about/Unit3.h"
#include "app/Edition.h"
#include "main/F_Main.h"
#include "main/U_Pictures.h"

#include <QApplication>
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

int RunVallumo(int &argc, char **argv, const TAppConfig &config)
{
    QApplication application(argc, argv);
    // The application title names the program on the task bar and captions
    // its message boxes.
    QApplication::setApplicationName(Edition().ApplicationTitle);
    QApplication::setWindowIcon(ProgramIcon());
    SetUpApplication();

    TMainOptions options;
    options.ExecutablePath = QCoreApplication::applicationFilePath();
    options.ServerUrl = config.ServerUrl.isEmpty() ? QStringLiteral(VALLUMO_SERVER_URL)
                                                   : config.ServerUrl;
    TForm2 form2(options);
    TForm3 form3(options.ServerUrl, &form2);
    form2.SetAboutWindow(&form3);
    form2.show();
    return QApplication::exec();
}
