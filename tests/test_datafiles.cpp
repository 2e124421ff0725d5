/*
 * Tests where data files are resolved to and how an older store is moved, all inside a temporary
 * data home so that the user's own files stay untouched. initTestCase redirects the data location
 * once, and cleanup removes both store folders after each test and row, because several checks
 * depend on a store not being there yet. A read-only program folder is mostly simulated by a
 * folder check handed to ResolveDataFile; only the last test changes real permissions.
 */
#include "TestSupport.h"

#include "core/Edition.h"
#include "core/U_DataFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <unistd.h>

// Where the fetched files are read and written: beside the program when its
// folder is writable, in the per-user store when it is not.
class TestDataFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir FDataHome;

    // The English edition's store; the suite runs as that edition.
    QString Store() const { return QDir(FDataHome.path()).filePath(QStringLiteral("vallumo")); }
    // Where the store was before it had a name of its own.
    QString OldStore() const
    {
        // The same text as the application name set in initTestCase, from which the old folder
        // took its name.
        return QDir(FDataHome.path()).filePath(QStringLiteral("Orvel Currency Calculator"));
    }

    // Takes the folder as read-only, whoever runs the test.
    void TakeAsReadOnly(const QString &readOnly)
    {
        // The path is captured by value because the check outlives this call. Comparing as QDir
        // ignores differences in spelling such as a trailing slash. Other folders, the store among
        // them, count as writable.
        FWritable = [readOnly](const QString &folder) { return QDir(folder) != QDir(readOnly); };
    }
    // The folder check the places are resolved with; empty: the system's.
    TFolderCheck FWritable;

private slots:
    void initTestCase()
    {
        // The title names the program, not its store.
        QCoreApplication::setApplicationName(QStringLiteral("Orvel Currency Calculator"));
        // On Linux Qt's standard data location follows this variable, so it has to be set before a
        // test asks for the store.
        qputenv("XDG_DATA_HOME", FDataHome.path().toLocal8Bit());
    }
    void cleanup()
    {
        // Back to the system's check, or a row that wants a writable folder would inherit the
        // read-only one of the row before.
        FWritable = {};
        QDir(Store()).removeRecursively();
        QDir(OldStore()).removeRecursively();
    }

    void storeHasAFixedNamePerEdition()
    {
        // The application name is set to the title, so this holds only if the folder's name does
        // not come from it.
        QCOMPARE(UserDataFolder(), Store());
        QCOMPARE(EnglishEdition().StoreFolder, QStringLiteral("vallumo"));
        QCOMPARE(GermanEdition().StoreFolder, QStringLiteral("vallumo-de"));
    }

    // The files of the folder once named after the title, moved into the
    // store when it holds none of its own.
    void oldStoreMovesOnce_data()
    {
        QTest::addColumn<QStringList>("old");
        QTest::addColumn<QStringList>("store");
        QTest::addColumn<QStringList>("storeAfter");
        QTest::addColumn<QStringList>("oldAfter");
        // Written in the order the folder listing returns: sorting by name is case-sensitive, so
        // the capital V comes before r.
        const QStringList both = {"Vallumo.dat", "rates.dat"};
        const QStringList rates = {"rates.dat"};
        const QStringList none;
        QTest::newRow("both files move, the old folder goes") << both << none << both << none;
        QTest::newRow("a banner alone moves")
            << QStringList{"Vallumo.dat"} << none << QStringList{"Vallumo.dat"} << none;
        // The move is all or nothing: the store has no Vallumo.dat, yet the old one stays where it
        // is.
        QTest::newRow("a store with a file of its own takes nothing")
            << both << rates << rates << both;
        QTest::newRow("no old folder: no store is made") << none << none << none << none;
    }
    void oldStoreMovesOnce()
    {
        QFETCH(QStringList, old);
        QFETCH(QStringList, store);
        QFETCH(QStringList, storeAfter);
        QFETCH(QStringList, oldAfter);
        // Each file holds its name and is dated by its place, so that a moved
        // file is told from one that was there.
        const QDateTime oldTime(QDate(2026, 7, 6), QTime(14, 0), Qt::UTC);
        // Makes the folder only when there is a file to put in it, so a row with an empty list
        // starts without that folder.
        const auto lay = [](const QString &folder, const QStringList &names,
                            const QDateTime &time) {
            for (const QString &name : names) {
                QVERIFY(QDir().mkpath(folder));
                QFile file(QDir(folder).filePath(name));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(folder.toUtf8() + '/' + name.toUtf8());
                file.close();
                // Set after closing, since writing would change the time again.
                TProgramFolder::SetFileTime(file.fileName(), time);
            }
        };
        lay(OldStore(), old, oldTime);
        // One day later than the old files, so the date as well as the content tells which folder
        // a file came from.
        lay(Store(), store, oldTime.addDays(1));

        MoveOldUserStore();

        // Hidden entries are listed too, so anything left behind by the move would show up.
        const auto entries = [](const QString &folder) {
            return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                          QDir::Name);
        };
        QCOMPARE(entries(Store()), storeAfter);
        QCOMPARE(entries(OldStore()), oldAfter);
        // A missing folder and an empty one give the same empty listing, so existence is checked
        // separately.
        QCOMPARE(QFileInfo::exists(Store()), !storeAfter.isEmpty());
        QCOMPARE(QFileInfo::exists(OldStore()), !oldAfter.isEmpty());
        for (const QString &name : storeAfter) {
            const QString path = QDir(Store()).filePath(name);
            // A file that the store did not hold before can only have come from the old folder.
            const bool moved = !store.contains(name);
            QCOMPARE(ReadWholeFile(path),
                     (moved ? OldStore() : Store()).toUtf8() + '/' + name.toUtf8());
            // A moved file keeps its modification time, and a file already in the store is not
            // touched.
            QCOMPARE(QFileInfo(path).lastModified(), moved ? oldTime : oldTime.addDays(1));
        }
    }

    void places_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("besideExists");
        QTest::addColumn<bool>("storeCopy");
        QTest::addColumn<bool>("readFromStore");
        QTest::addColumn<bool>("writeToStore");

        QTest::newRow("writable folder keeps its files, whatever the store holds")
            << true << true << true << false << false;
        QTest::newRow("writable folder without files") << true << false << false << false << false;
        // Reading and writing part here: the file beside the program is read until a fetch has put
        // a copy into the store.
        QTest::newRow("read-only folder at first: the starter file, fetched into the store")
            << false << true << false << false << true;
        QTest::newRow("read-only folder after a fetch: the store's copy")
            << false << true << true << true << true;
        // With no file in either place, the path beside the program is still the one to read from,
        // and only writing goes to the store.
        QTest::newRow("read-only folder without a starter file")
            << false << false << false << false << true;
    }
    void places()
    {
        QFETCH(bool, writable);
        QFETCH(bool, besideExists);
        QFETCH(bool, storeCopy);
        QFETCH(bool, readFromStore);
        QFETCH(bool, writeToStore);

        TProgramFolder folder;
        if (besideExists)
            folder.WriteRates("USD=1\r\n");
        // The copy is left empty, as its existence is what decides.
        if (storeCopy) {
            QVERIFY(QDir().mkpath(Store()));
            QFile copy(QDir(Store()).filePath(QStringLiteral("rates.dat")));
            QVERIFY(copy.open(QIODevice::WriteOnly));
        }
        if (!writable)
            TakeAsReadOnly(folder.Path());

        const TDataFile file = ResolveDataFile(folder.RateFile(), FWritable);

        // The store's file keeps the name of the one beside the program; only the folder differs.
        const QString own = QDir(Store()).filePath(QStringLiteral("rates.dat"));
        QCOMPARE(file.Read, readFromStore ? own : folder.RateFile());
        QCOMPARE(file.Write, writeToStore ? own : folder.RateFile());
        // Finding the places creates nothing.
        QCOMPARE(QFileInfo::exists(Store()), storeCopy);
    }

    void storeIsCreatedOnDemand()
    {
        TProgramFolder folder;
        TakeAsReadOnly(folder.Path());
        const TDataFile file =
            ResolveDataFile(folder.FilePath(QStringLiteral("Vallumo.dat")), FWritable);
        QCOMPARE(file.Write, QDir(Store()).filePath(QStringLiteral("Vallumo.dat")));
        QVERIFY(!QFileInfo::exists(Store()));
        // Only this call creates the folder. The second one below finds it there and must still
        // succeed, so callers may repeat it before each write.
        QVERIFY(file.MakeWriteFolder());
        QVERIFY(QFileInfo(Store()).isDir());
        QVERIFY(file.MakeWriteFolder());
    }

    void storeThatCannotBeMadeIsReported()
    {
        TProgramFolder folder;
        TakeAsReadOnly(folder.Path());
        // A file where the store's folder should be.
        QFile blocker(Store());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // cleanup() removes folders, not a file of that name, so the blocker is removed here. The
        // guard also runs when the QVERIFY below fails and returns early; otherwise later tests
        // could not make their store.
        const auto remove = qScopeGuard([this] { QFile::remove(Store()); });
        QVERIFY(!ResolveDataFile(folder.RateFile(), FWritable).MakeWriteFolder());
    }

    void systemCheckFollowsThePermissions()
    {
        // Permission bits do not hold root back, so the last check would fail for it.
        if (geteuid() == 0)
            QSKIP("root may write into any folder");
        TProgramFolder folder;
        QVERIFY(FolderWritable(folder.Path()));
        // The owner may still list and enter the folder; only the right to write is taken away.
        QVERIFY(QFile::setPermissions(folder.Path(), QFile::ReadOwner | QFile::ExeOwner));
        // Declared after the folder, so it runs first: the write permission is back before the
        // folder goes, and removing files from a folder needs it.
        const auto restore = qScopeGuard([&folder] {
            QFile::setPermissions(folder.Path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        QVERIFY(!FolderWritable(folder.Path()));
    }
};

// A QCoreApplication is enough here, as nothing in the suite draws a window.
QTEST_GUILESS_MAIN(TestDataFiles)
#include "test_datafiles.moc"
