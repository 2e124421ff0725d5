#include "TestSupport.h"

#include "online/U_DataFiles.h"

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

    QString Store() const { return QDir(FDataHome.path()).filePath(QStringLiteral("store")); }

    // Takes the folder as read-only, whoever runs the test.
    static void TakeAsReadOnly(const QString &readOnly)
    {
        SetFolderWritableCheck(
            [readOnly](const QString &folder) { return QDir(folder) != QDir(readOnly); });
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("store"));
        qputenv("XDG_DATA_HOME", FDataHome.path().toLocal8Bit());
    }
    void cleanup()
    {
        SetFolderWritableCheck({});
        QDir(Store()).removeRecursively();
    }

    void storeIsTheEditionsDataFolder()
    {
        // Named after the application, whose name is the edition's title.
        QCOMPARE(UserDataFolder(), Store());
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
        QTest::newRow("read-only folder at first: the starter file, fetched into the store")
            << false << true << false << false << true;
        QTest::newRow("read-only folder after a fetch: the store's copy")
            << false << true << true << true << true;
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
        if (storeCopy) {
            QVERIFY(QDir().mkpath(Store()));
            QFile copy(QDir(Store()).filePath(QStringLiteral("rates.dat")));
            QVERIFY(copy.open(QIODevice::WriteOnly));
        }
        if (!writable)
            TakeAsReadOnly(folder.Path());

        const TDataFile file = ResolveDataFile(folder.RateFile());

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
        const TDataFile file = ResolveDataFile(folder.FilePath(QStringLiteral("Vallumo.dat")));
        QCOMPARE(file.Write, QDir(Store()).filePath(QStringLiteral("Vallumo.dat")));
        QVERIFY(!QFileInfo::exists(Store()));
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
        const auto remove = qScopeGuard([this] { QFile::remove(Store()); });
        QVERIFY(!ResolveDataFile(folder.RateFile()).MakeWriteFolder());
    }

    void systemCheckFollowsThePermissions()
    {
        if (geteuid() == 0)
            QSKIP("root may write into any folder");
        TProgramFolder folder;
        QVERIFY(FolderWritable(folder.Path()));
        QVERIFY(QFile::setPermissions(folder.Path(), QFile::ReadOwner | QFile::ExeOwner));
        const auto restore = qScopeGuard([&folder] {
            QFile::setPermissions(folder.Path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        QVERIFY(!FolderWritable(folder.Path()));
    }
};

QTEST_GUILESS_MAIN(TestDataFiles)
#include "test_datafiles.moc"
