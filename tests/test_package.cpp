#include "TestConfig.h"
#include "TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

namespace {

// One line of `dpkg-deb --contents`: mode, owner, size, date, time, path and,
// for a link, "-> target".
struct TEntry
{
    QString Mode;
    QString Owner;
    qint64 Size = 0;
    QString Time; // "YYYY-MM-DD HH:MM", in the local time zone
    QString Path;
    QString Target;
};

QList<TEntry> ParseContents(const QByteArray &listing)
{
    static const QRegularExpression line(
        QStringLiteral(R"(^(\S+)\s+(\S+)\s+(\d+)\s+(\S+ \S+)\s+(\S+?)(?: -> (\S+))?$)"));
    QList<TEntry> entries;
    for (const QByteArray &raw : listing.split('\n')) {
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(raw));
        if (match.hasMatch())
            entries.append({match.captured(1), match.captured(2), match.captured(3).toLongLong(),
                            match.captured(4), match.captured(5), match.captured(6)});
    }
    return entries;
}

} // namespace

// Builds the Debian package from this build tree with CPack and reads it
// back with dpkg-deb: what it holds and what it says about itself.
class TestPackage : public QObject
{
    Q_OBJECT

    QTemporaryDir FOutput;
    QString FPackage;

    QByteArray Field(const char *name) const
    {
        return RunTool(QStringLiteral("dpkg-deb"),
                       {QStringLiteral("--field"), FPackage, QString::fromLatin1(name)})
            .Output.trimmed();
    }

    // The package's architecture: the build machine's, or the target's in
    // a cross build.
    static QByteArray Architecture()
    {
#ifdef VALLUMO_DEB_ARCHITECTURE
        return QByteArrayLiteral(VALLUMO_DEB_ARCHITECTURE);
#else
        return RunTool(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")})
            .Output.trimmed();
#endif
    }

private slots:
    void initTestCase()
    {
        const TToolRun cpack =
            RunTool(QStringLiteral(VALLUMO_CPACK),
                    {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                     QStringLiteral(VALLUMO_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"),
                     FOutput.path()});
        QVERIFY2(cpack.ExitCode == 0, cpack.Output.constData());
        const QStringList made =
            QDir(FOutput.path()).entryList({QStringLiteral("vallumo_*.deb")}, QDir::Files);
        QCOMPARE(made.size(), 1);
        FPackage = QDir(FOutput.path()).filePath(made.front());
    }

    void metadata()
    {
        const QByteArray architecture = Architecture();
        QCOMPARE(QFileInfo(FPackage).fileName(),
                 QStringLiteral("vallumo_1.0.0_%1.deb").arg(QString::fromLatin1(architecture)));
        QCOMPARE(Field("Package"), QByteArray("vallumo"));
        QCOMPARE(Field("Version"), QByteArray("1.0.0"));
        QCOMPARE(Field("Architecture"), architecture);
        QCOMPARE(Field("Section"), QByteArray("utils"));
        QVERIFY(!Field("Maintainer").isEmpty());
        const QByteArray description = Field("Description");
        QVERIFY(description.startsWith("currency calculator"));
        // The text below the synopsis, each line indented by one blank.
        QVERIFY2(description.contains("\n Two amount fields"), description.constData());

        // What the executables link, found by dpkg-shlibdeps, and the
        // libcurl that they load at run time.
        const QByteArray depends = Field("Depends");
        for (const char *package : {"libcurl4 (>= 7.85.0)", "libqt6widgets6", "libqt6gui6",
                                    "libqt6core6", "libc6", "libstdc++6", "libpng16-16"})
            QVERIFY2(depends.contains(package), depends.constData());
        QVERIFY(Field("Recommends").contains("qt6-translations-l10n"));
        // The about window's face, loaded from it when present.
        QVERIFY(Field("Recommends").contains("fonts-wine"));
        // Native on a Wayland desktop rather than through XWayland.
        QVERIFY(Field("Recommends").contains("qt6-wayland"));
    }

    void executablesAreForTheArchitecture()
    {
        // What `file` calls each architecture's machine.
        static const QMap<QByteArray, QByteArray> machines{
            {"amd64", "x86-64"}, {"arm64", "ARM aarch64"}, {"s390x", "IBM S/390"}};
        const QByteArray machine = machines.value(Architecture());
        if (machine.isEmpty())
            QSKIP("No machine name known for this architecture.");
        QTemporaryDir unpacked;
        QCOMPARE(RunTool(QStringLiteral("dpkg-deb"),
                         {QStringLiteral("--extract"), FPackage, unpacked.path()})
                     .ExitCode,
                 0);
        for (const char *edition : {"english", "german"}) {
            const TToolRun described = RunTool(
                QStringLiteral("file"),
                {QStringLiteral("-b"), QDir(unpacked.path())
                                           .filePath(QStringLiteral("usr/lib/vallumo/%1/Vallumo")
                                                         .arg(QLatin1String(edition)))});
            QVERIFY2(described.Output.contains("ELF 64-bit") && described.Output.contains(machine),
                     described.Output.constData());
        }
    }

    void contents()
    {
        const TToolRun listing =
            RunTool(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), FPackage});
        QCOMPARE(listing.ExitCode, 0);
        QStringList files;
        QMap<QString, TEntry> byPath;
        for (const TEntry &entry : ParseContents(listing.Output)) {
            QCOMPARE(entry.Owner, QStringLiteral("root/root"));
            if (!entry.Mode.startsWith(QLatin1Char('d')))
                files << entry.Path;
            byPath.insert(entry.Path, entry);
        }
        files.sort();
        QStringList expected = {
            "./usr/bin/vallumo",
            "./usr/bin/vallumo-de",
            "./usr/lib/vallumo/english/Vallumo",
            "./usr/lib/vallumo/english/rates.dat",
            "./usr/lib/vallumo/english/un-rates.dat",
            "./usr/lib/vallumo/german/Vallumo",
            "./usr/lib/vallumo/german/rates.dat",
            "./usr/lib/vallumo/german/un-rates.dat",
            "./usr/share/applications/org.example.Vallumo.English.desktop",
            "./usr/share/applications/org.example.Vallumo.German.desktop",
            "./usr/share/metainfo/org.example.Vallumo.metainfo.xml",
            "./usr/share/man/man1/vallumo.1.gz",
            "./usr/share/man/man1/vallumo-de.1.gz",
            "./usr/share/man/de/man1/vallumo-de.1.gz",
            "./usr/share/doc/vallumo/copyright",
            "./usr/share/doc/vallumo/changelog.gz",
        };
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            expected << QStringLiteral(
                            "./usr/share/icons/hicolor/%1x%1/apps/org.example.Vallumo.png")
                            .arg(size);
        expected.sort();
        QCOMPARE(files, expected);

        QCOMPARE(byPath.value(QStringLiteral("./usr/bin/vallumo")).Target,
                 QStringLiteral("../lib/vallumo/english/Vallumo"));
        QCOMPARE(byPath.value(QStringLiteral("./usr/bin/vallumo-de")).Target,
                 QStringLiteral("../lib/vallumo/german/Vallumo"));
        QCOMPARE(byPath.value(QStringLiteral("./usr/share/man/man1/vallumo-de.1.gz")).Target,
                 QStringLiteral("vallumo.1.gz"));

        // Installed-Size counts as dpkg-gencontrol does: each regular file
        // its KiB rounded up, each link and folder 1. The links in bin/
        // do not count the executables a second time.
        qint64 installed = 0;
        for (const TEntry &entry : std::as_const(byPath)) {
            if (entry.Mode.startsWith(QLatin1Char('d')) || entry.Mode.startsWith(QLatin1Char('l')))
                installed += 1;
            else
                installed += (entry.Size + 1023) / 1024;
        }
        QCOMPARE(Field("Installed-Size").toLongLong(), installed);
        for (const char *edition : {"english", "german"}) {
            const QString folder =
                QStringLiteral("./usr/lib/vallumo/%1/").arg(QLatin1String(edition));
            QCOMPARE(byPath.value(folder + QStringLiteral("Vallumo")).Mode,
                     QStringLiteral("-rwxr-xr-x"));
            // The starter rates keep the instant they were published, 16:00
            // in Frankfurt (the test runs in UTC); the program folder stays
            // the system's.
            const TEntry rates = byPath.value(folder + QStringLiteral("rates.dat"));
            QCOMPARE(rates.Mode, QStringLiteral("-rw-r--r--"));
            QCOMPARE(rates.Time, QStringLiteral("2026-07-06 14:00"));
            const TEntry world = byPath.value(folder + QStringLiteral("un-rates.dat"));
            QCOMPARE(world.Mode, QStringLiteral("-rw-r--r--"));
            QCOMPARE(world.Time, QStringLiteral("2026-11-01 00:00"));
            QCOMPARE(byPath.value(folder).Mode, QStringLiteral("drwxr-xr-x"));
        }
    }

    void lintianFindsNoErrorOrWarning()
    {
        // Information and pedantic notes are allowed; they show in the log.
        const TToolRun lintian =
            RunTool(QStringLiteral("lintian"),
                    {QStringLiteral("--fail-on"), QStringLiteral("error,warning"),
                     QStringLiteral("--display-info"), QStringLiteral("--pedantic"), FPackage},
                    300000);
        qInfo().noquote() << lintian.Output;
        QVERIFY2(lintian.ExitCode == 0, lintian.Output.constData());
    }

    void executablesAreHardened()
    {
        if (!VALLUMO_HARDENED_BUILD)
            QSKIP(
                "This build is not hardened (a sanitizer or debug build); the shipped builds are.");
        QTemporaryDir unpacked;
        QCOMPARE(RunTool(QStringLiteral("dpkg-deb"),
                         {QStringLiteral("--extract"), FPackage, unpacked.path()})
                     .ExitCode,
                 0);
        for (const char *edition : {"english", "german"}) {
            const QString program =
                QDir(unpacked.path())
                    .filePath(
                        QStringLiteral("usr/lib/vallumo/%1/Vallumo").arg(QLatin1String(edition)));
            // Stack protector, fortified functions, read-only relocations,
            // immediate binding and PIE: each "yes", or the run fails.
            // Control-flow protection is not asked for: Debian 12's C start
            // files carry no CET note, so no executable linked there has one.
            const TToolRun check = RunTool(QStringLiteral("hardening-check"),
                                           {QStringLiteral("--nocfprotection"), program});
            QVERIFY2(check.ExitCode == 0, check.Output.constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"
