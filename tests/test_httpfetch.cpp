#include "TestHttpServer.h"
#include "TestRoutes.h"
#include "TestSupport.h"
#include "TestTls.h"

#include "online/U_HttpFetch.h"

#include <QDir>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

TDownloadOptions QuickOptions()
{
    TDownloadOptions options;
    options.ConnectTimeout = 1s;
    options.StallTimeout = 500ms;
    return options;
}

const QByteArray OldRates = "JPY=160\r\nUSD=1.05\r\n";

QStringList FolderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

// https: whom the download trusts, and where its redirects may lead.
class TestHttpFetch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void certificates_data();
    void certificates();
    void redirects_data();
    void redirects();

private:
    QTemporaryDir FKeys;
    TTestAuthority FTrusted{QStringLiteral("Vallumo Test Authority")};
    TTestAuthority FStranger{QStringLiteral("Stranger Authority")};
    QString FTrustedPem;
};

void TestHttpFetch::initTestCase()
{
    QVERIFY(FKeys.isValid());
    FTrustedPem = FTrusted.WritePem(FKeys.filePath(QStringLiteral("trusted.pem")));
}

void TestHttpFetch::cleanup()
{
    qunsetenv("SSL_CERT_FILE");
    qunsetenv("SSL_CERT_DIR");
}

void TestHttpFetch::certificates_data()
{
    QTest::addColumn<bool>("byStranger"); // issued by an authority nobody trusts
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<int>("validToDays");
    QTest::addColumn<bool>("trustTestAuthority");     // the download's CaFile names it
    QTest::addColumn<bool>("authorityInEnvironment"); // SSL_CERT_FILE/DIR name it
    QTest::addColumn<bool>("expectFetched");

    const QStringList loopback{QStringLiteral("127.0.0.1")};
    QTest::newRow("issued by the trusted test authority")
        << false << loopback << 1 << true << false << true;
    QTest::newRow("issued by an authority nobody trusts")
        << true << loopback << 1 << true << false << false;
    QTest::newRow("trusted, but for another host")
        << false << QStringList{QStringLiteral("www.example.com")} << 1 << true << false << false;
    QTest::newRow("trusted, but expired") << false << loopback << -1 << true << false << false;
    QTest::newRow("the system's store does not know the test authority")
        << false << loopback << 1 << false << false << false;
    QTest::newRow("the environment cannot add an authority")
        << false << loopback << 1 << false << true << false;
}

void TestHttpFetch::certificates()
{
    QFETCH(bool, byStranger);
    QFETCH(QStringList, hosts);
    QFETCH(int, validToDays);
    QFETCH(bool, trustTestAuthority);
    QFETCH(bool, authorityInEnvironment);
    QFETCH(bool, expectFetched);

    const TTestAuthority &issuer = byStranger ? FStranger : FTrusted;
    TTestHttpServer server(issuer.Issue(hosts, validToDays - 2, validToDays));
    TestRoutes::Register(server);
    server.Start();
    TProgramFolder folder;
    folder.WriteRates(OldRates);
    TDownloadOptions options = QuickOptions();
    if (trustTestAuthority)
        options.CaFile = FTrustedPem;
    if (authorityInEnvironment) {
        qputenv("SSL_CERT_FILE", QFile::encodeName(FTrustedPem));
        qputenv("SSL_CERT_DIR", QFile::encodeName(FKeys.path()));
    }

    const int result =
        FetchToFile(server.Url() + QStringLiteral("/rates"), folder.RateFile(), options);

    QCOMPARE(result == 0, expectFetched);
    QCOMPARE(ReadWholeFile(folder.RateFile()), expectFetched ? TestRoutes::RatesBody : OldRates);
    QCOMPARE(FolderEntries(folder.Path()), QStringList{QStringLiteral("rates.dat")});
}

void TestHttpFetch::redirects_data()
{
    QTest::addColumn<bool>("fromTls");
    QTest::addColumn<bool>("toTls");
    QTest::addColumn<bool>("expectFetched");

    QTest::newRow("https to https is followed") << true << true << true;
    QTest::newRow("http to https is followed") << false << true << true;
    QTest::newRow("http to http is followed") << false << false << true;
    QTest::newRow("https never leads down to plain http") << true << false << false;
}

void TestHttpFetch::redirects()
{
    QFETCH(bool, fromTls);
    QFETCH(bool, toTls);
    QFETCH(bool, expectFetched);

    const TTestCertificate certificate = FTrusted.Issue();
    auto makeServer = [&certificate](bool tls) {
        return tls ? std::make_unique<TTestHttpServer>(certificate)
                   : std::make_unique<TTestHttpServer>();
    };
    const std::unique_ptr<TTestHttpServer> target = makeServer(toTls);
    TestRoutes::Register(*target);
    target->Start();
    const std::unique_ptr<TTestHttpServer> first = makeServer(fromTls);
    const std::string location = (target->Url() + QStringLiteral("/rates")).toStdString();
    first->Server().Get("/moved",
                        [location](const httplib::Request &, httplib::Response &response) {
                            response.set_redirect(location);
                        });
    first->Start();
    TProgramFolder folder;
    folder.WriteRates(OldRates);
    TDownloadOptions options = QuickOptions();
    options.CaFile = FTrustedPem;

    const int result =
        FetchToFile(first->Url() + QStringLiteral("/moved"), folder.RateFile(), options);

    QCOMPARE(result == 0, expectFetched);
    QCOMPARE(first->RequestCount(), 1);
    // A refused redirect does not even ask the plain server.
    QCOMPARE(target->RequestCount(), expectFetched ? 1 : 0);
    QCOMPARE(ReadWholeFile(folder.RateFile()), expectFetched ? TestRoutes::RatesBody : OldRates);
    QCOMPARE(FolderEntries(folder.Path()), QStringList{QStringLiteral("rates.dat")});
}

QTEST_MAIN(TestHttpFetch)
#include "test_httpfetch.moc"
