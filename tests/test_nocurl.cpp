#include "TestHttpServer.h"
#include "TestRoutes.h"
#include "TestSupport.h"

#include "online/CMSysUtils.h"
#include "online/U_CurlLibrary.h"

#include <QtTest>

using namespace std::chrono_literals;

// A system without a usable libcurl (the test runs with a hollow library of
// its names first on the library path): every download fails quietly and
// leaves its file as it was. A process of its own, as libcurl is loaded once
// per process.
class TestNoCurl : public QObject
{
    Q_OBJECT

private slots:
    void downloadsFailAndKeepTheFile()
    {
        TTestHttpServer server;
        TestRoutes::Register(server);
        server.Start();
        const QByteArray old = "JPY=160\r\nUSD=1.05\r\n";
        TProgramFolder folder;
        folder.WriteRates(old);
        TDownloadOptions options;
        options.ConnectTimeout = 1s;
        options.StallTimeout = 500ms;

        // The background load fails too; the downloads wait for it and fail.
        PreloadHttp();
        for (int attempt = 0; attempt < 2; ++attempt)
            QVERIFY(FetchToFile(server.Url() + QStringLiteral("/rates"), folder.RateFile(), options)
                    != FetchSucceeded);
        QVERIFY(!InitialiseHttp());
        QCOMPARE(ReadWholeFile(folder.RateFile()), old);
    }

    void openTakesTheFirstThatLoads()
    {
        QVERIFY(!TCurlLibrary::Open({{QStringLiteral("vallumo-no-such-library"), 4}}));
        std::vector<TCurlLibrary::TCandidate> candidates{
            {QStringLiteral("vallumo-no-such-library"), 4}};
        // The hollow library stands first on the path under the usual names.
        const auto defaults = TCurlLibrary::DefaultCandidates();
        candidates.insert(candidates.end(), defaults.begin(), defaults.end());
        QVERIFY(!TCurlLibrary::Open(candidates));
        candidates.push_back({QStringLiteral(VALLUMO_SYSTEM_CURL), 4});
        QVERIFY(TCurlLibrary::Open(candidates));
    }
};

QTEST_MAIN(TestNoCurl)
#include "test_nocurl.moc"
