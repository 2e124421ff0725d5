#include "BuildConfig.h"
#include "TestConfig.h"
#include "TestSupport.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QTimeZone>
#include <QtTest>

#include <unistd.h>

namespace {

// Serves as the Icon key of both menu entries, the base name of the PNG files and the base name of
// the metainfo file, so a rename has to reach all three. The desktop file names and the component
// id below spell the same text out again.
const QString IconName = QStringLiteral("org.example.Vallumo");

// The address the rate refresh of this build fetches (empty: the server's).
QString RatesAddress()
{
    // A rates address set for the build is taken whole and not joined to the server's. The
    // fallback is glued together by the compiler from adjacent string literals, so
    // VALLUMO_SERVER_URL must itself be a quoted literal.
    const QString rates = QStringLiteral(VALLUMO_RATES_URL);
    return rates.isEmpty() ? QStringLiteral(VALLUMO_SERVER_URL "/ezb/c_rates.php") : rates;
}

// The keys of a desktop entry's main group, as written (no locale variants
// are used).
QMap<QString, QString> DesktopKeys(const QString &path)
{
    QMap<QString, QString> keys;
    QFile file(path);
    // A missing or unreadable file yields an empty map, so the caller's first comparison, on Type,
    // fails there instead of here.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inMain = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        // Trimming first lets indented lines and stray carriage returns pass. A header of any
        // other group switches inMain off, so a Name or Exec in such a group can't overwrite the
        // main one. The value is everything after the first equals sign: "Exec=a b=c" gives the
        // key "Exec" and the value "a b=c". A localized "Name[de]" is kept under that full key,
        // and a key that occurs twice keeps its last value.
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inMain = line == QLatin1String("[Desktop Entry]");
        else if (inMain && line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char('#')))
            keys.insert(line.section(QLatin1Char('='), 0, 0).trimmed(),
                        line.section(QLatin1Char('='), 1).trimmed());
    }
    return keys;
}

// Where a symbolic link points, as written in the link.
QString LinkText(const QString &path)
{
    char buffer[4096];
    // readlink writes no terminating zero, so the text is built from the returned length. It fails
    // with -1 on a missing path or on a file that is no link, and the result is then a null
    // string, which no expected target equals.
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return length < 0 ? QString() : QFile::decodeName(QByteArray(buffer, int(length)));
}

} // namespace

// The install rules, run into a scratch prefix: the layout of both editions,
// the launchers, the menu entries, the icons and the software-centre data,
// with Debian's validators run on the desktop files and the metainfo.
class TestInstall : public QObject
{
    Q_OBJECT

    QTemporaryDir FPrefix;

    // Takes a path relative to the prefix, without a leading slash.
    QString Installed(const QString &name) const { return FPrefix.filePath(name); }

private slots:
    void initTestCase()
    {
        // "cmake --install" builds nothing, so the build directory must already be complete. The
        // prefix given here overrides the configured one for relative destinations; an install
        // rule with an absolute destination would bypass the scratch tree. If the exit code isn't
        // 0, Qt Test runs none of the other slots, and the tool's output is shown as the reason.
        const TToolRun install =
            RunTool(QStringLiteral(VALLUMO_CMAKE),
                    {QStringLiteral("--install"), QStringLiteral(VALLUMO_BUILD_DIR),
                     QStringLiteral("--prefix"), FPrefix.path()});
        QVERIFY2(install.ExitCode == 0, install.Output.constData());
    }

    void editions_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("launcher");
        QTest::newRow("English") << "lib/vallumo/english"
                                 << "vallumo";
        QTest::newRow("German") << "lib/vallumo/german"
                                << "vallumo-de";
    }
    void editions()
    {
        QFETCH(QString, folder);
        QFETCH(QString, launcher);
        const QFileInfo program(Installed(folder + QStringLiteral("/Vallumo")));
        QVERIFY(program.isFile() && program.isExecutable());

        // The starter rates, dated the instant they were published: 16:00 in
        // Frankfurt, whatever the zone of the build (the tests run in UTC).
        const QString rates = Installed(folder + QStringLiteral("/rates.dat"));
        QCOMPARE(ReadWholeFile(rates), ReadWholeFile(QStringLiteral(VALLUMO_STARTER_RATES)));
        QCOMPARE(QFileInfo(rates).lastModified(),
                 QDateTime(QDate(2026, 7, 6), QTime(16, 0), QTimeZone("Europe/Berlin")));
        // The starter UN table, dated the day its rates took effect.
        const QString world = Installed(folder + QStringLiteral("/un-rates.dat"));
        QCOMPARE(ReadWholeFile(world), ReadWholeFile(QStringLiteral(VALLUMO_STARTER_WORLD_RATES)));
        QCOMPARE(QFileInfo(world).lastModified(),
                 QDateTime(QDate(2026, 11, 1), QTime(0, 0), QTimeZone::utc()));

        // The launcher is a relative link, so the tree works wherever it lies.
        const QString link = Installed(QStringLiteral("bin/") + launcher);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(LinkText(link), QStringLiteral("../") + folder + QStringLiteral("/Vallumo"));
        QCOMPARE(QFileInfo(link).canonicalFilePath(), program.canonicalFilePath());
    }

    void desktopEntries_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("genericName");
        QTest::addColumn<QString>("launcher");
        QTest::addColumn<QString>("keywords");
        QTest::newRow("English") << "org.example.Vallumo.English.desktop"
                                 << "Orvel Currency Calculator"
                                 << "Currency Calculator"
                                 << "vallumo"
                                 << "currency;exchange rate;euro;converter;";
        QTest::newRow("German") << "org.example.Vallumo.German.desktop"
                                << QString::fromUtf8("Orvel Währungsrechner")
                                << QString::fromUtf8("Währungsrechner") << "vallumo-de"
                                << QString::fromUtf8(
                                       "Währung;Wechselkurs;Euro;Umrechner;Währungsrechner;");
    }
    void desktopEntries()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(QString, genericName);
        QFETCH(QString, launcher);
        QFETCH(QString, keywords);
        const QString path = Installed(QStringLiteral("share/applications/") + file);
        const QMap<QString, QString> keys = DesktopKeys(path);
        QCOMPARE(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(keys.value(QStringLiteral("Name")), name);
        QCOMPARE(keys.value(QStringLiteral("GenericName")), genericName);
        // The wording of Comment is left open; it only has to be there, since a missing key reads
        // as an empty string.
        QVERIFY(!keys.value(QStringLiteral("Comment")).isEmpty());
        QCOMPARE(keys.value(QStringLiteral("Icon")), IconName);
        QCOMPARE(keys.value(QStringLiteral("Categories")),
                 QStringLiteral("Utility;Calculator;Office;Finance;"));
        QCOMPARE(keys.value(QStringLiteral("Keywords")), keywords);
        // The menu's command is a launcher of this tree, found through PATH.
        QCOMPARE(keys.value(QStringLiteral("Exec")), launcher);
        QVERIFY(QFileInfo::exists(Installed(QStringLiteral("bin/") + launcher)));

        const TToolRun validate = RunTool(QStringLiteral("desktop-file-validate"), {path});
        // The exit code alone isn't enough: a run that ends with 0 but prints "warning:" still
        // fails in the next check.
        QVERIFY2(validate.ExitCode == 0, validate.Output.constData());
        // Hints are advice; the four categories are wanted as they are.
        QVERIFY2(!validate.Output.contains("error:") && !validate.Output.contains("warning:"),
                 validate.Output.constData());
    }

    void icons_data()
    {
        QTest::addColumn<int>("size");
        // The same seven sizes are listed again in nothingElseIsInstalled, so a new size has to be
        // added in both places.
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%dx%d", size, size) << size;
    }
    void icons()
    {
        QFETCH(int, size);
        const QString path = Installed(
            QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(IconName));
        // The format is empty if the file is missing or unreadable, so that case fails on the
        // first comparison. The folder name promises the size: the file under 48x48 must measure
        // exactly 48 by 48.
        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("png"));
        QCOMPARE(reader.size(), QSize(size, size));
    }

    void metainfo()
    {
        const QString path = Installed(QStringLiteral("share/metainfo/") + IconName
                                       + QStringLiteral(".metainfo.xml"));
        const QByteArray text = ReadWholeFile(path);
        QVERIFY(text.contains("<id>org.example.Vallumo</id>"));
        // It names the two menu entries that this tree installs.
        for (const char *entry :
             {"org.example.Vallumo.English.desktop", "org.example.Vallumo.German.desktop"}) {
            // The id must follow the opening tag directly, with no space or line break between
            // them.
            QVERIFY(text.contains(QByteArray("<launchable type=\"desktop-id\">") + entry));
            QVERIFY(QFileInfo::exists(
                Installed(QStringLiteral("share/applications/") + QString::fromLatin1(entry))));
        }
        // --no-net keeps the validator off the network, so the result doesn't depend on a
        // connection.
        const TToolRun validate =
            RunTool(QStringLiteral("appstreamcli"),
                    {QStringLiteral("validate"), QStringLiteral("--no-net"), path});
        QVERIFY2(validate.ExitCode == 0, validate.Output.constData());
    }

    // The English page covers both commands and is what "man vallumo-de"
    // finds outside a German locale; the German edition's own page is in
    // German. Both list the keys and the addresses this build fetches from.
    void manualPages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("mustHave");
        QTest::addColumn<QStringList>("mustNotHave");
        QStringList addresses = {QStringLiteral(VALLUMO_SERVER_URL "/banner/banners/"),
                                 RatesAddress()};
        if (!QStringLiteral(VALLUMO_WORLD_RATES_URL).isEmpty())
            addresses << QStringLiteral(VALLUMO_WORLD_RATES_URL);
        QTest::newRow("English") << "share/man/man1/vallumo.1.gz"
                                 << (addresses
                                     + QStringList{".SH KEYS", ".B F1", ".B F5", "Alt+Down", "F4",
                                                   "Backspace", "regional settings", "vallumo-de",
                                                   ".SH NETWORK", "count.txt"})
                                 << QStringList{"BESCHREIBUNG"};
        QTest::newRow("German") << "share/man/de/man1/vallumo-de.1.gz"
                                << (addresses
                                    + QStringList{".SH BESCHREIBUNG", ".SH TASTEN", ".B F1",
                                                  ".B F5", "Alt+Pfeil runter", "F4", "Rücktaste",
                                                  "Regionaleinstellungen", ".SH NETZ", "count.txt",
                                                  "Währungsrechner"})
                                << QStringList{".SH DESCRIPTION", ".SH KEYS", "currency",
                                               "plain http"};
    }
    void manualPages()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, mustHave);
        QFETCH(QStringList, mustNotHave);
        const TToolRun gunzip =
            RunTool(QStringLiteral("gzip"), {QStringLiteral("-dc"), Installed(page)});
        QCOMPARE(gunzip.ExitCode, 0);
        const QString text = QString::fromUtf8(gunzip.Output);
        for (const QString &wanted : mustHave)
            QVERIFY2(text.contains(wanted), qPrintable(wanted));
        for (const QString &unwanted : mustNotHave)
            QVERIFY2(!text.contains(unwanted), qPrintable(unwanted));
        QVERIFY2(!text.contains(QLatin1Char('@')), "a placeholder left unconfigured");
        QCOMPARE(LinkText(Installed(QStringLiteral("share/man/man1/vallumo-de.1.gz"))),
                 QStringLiteral("vallumo.1.gz"));
    }

    void nothingElseIsInstalled()
    {
        QStringList files;
        QDirIterator it(FPrefix.path(), QDir::Files | QDir::System | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(FPrefix.path()).relativeFilePath(it.next());
        files.sort();
        QStringList expected = {
            "bin/vallumo",
            "bin/vallumo-de",
            "lib/vallumo/english/Vallumo",
            "lib/vallumo/english/rates.dat",
            "lib/vallumo/english/un-rates.dat",
            "lib/vallumo/german/Vallumo",
            "lib/vallumo/german/rates.dat",
            "lib/vallumo/german/un-rates.dat",
            "share/applications/org.example.Vallumo.English.desktop",
            "share/applications/org.example.Vallumo.German.desktop",
            "share/metainfo/org.example.Vallumo.metainfo.xml",
            "share/man/man1/vallumo.1.gz",
            "share/man/man1/vallumo-de.1.gz",
            "share/man/de/man1/vallumo-de.1.gz",
            "share/doc/vallumo/copyright",
            "share/doc/vallumo/changelog.gz",
        };
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            expected
                << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(IconName);
        expected.sort();
        QCOMPARE(files, expected);
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc output
// is included below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
