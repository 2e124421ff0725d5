// How soon the program ends after its window is closed while the start's
// refresh still waits: in a name lookup that never gets an answer, a
// connection that is never accepted, a TLS handshake that never comes, and
// a body that falls silent. The process runs in a mount and network
// namespace of its own (it needs root), where the name server is a socket on
// loopback that reads and never replies.

#include "TestConfig.h"
#include "TestHttpServer.h"
#include "TestRoutes.h"
#include "TestSupport.h"

#include "online/U_CurlLibrary.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Why the process has no namespace of its own; empty when it has one.
QString NamespaceFault;
// The name server's socket on 127.0.0.1:53 in that namespace.
int NameServer = -1;

QString Failed(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(strerror(errno)));
}

// Enters new mount and network namespaces (before any thread exists), brings
// loopback up, and names a name server on it that never answers.
QString EnterNamespace(const QByteArray &resolvConf)
{
    if (::unshare(CLONE_NEWNS | CLONE_NEWNET) != 0)
        return Failed("unshare");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return Failed("making the mounts private");
    const int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq loopback{};
    std::strcpy(loopback.ifr_name, "lo");
    loopback.ifr_flags = IFF_UP | IFF_LOOPBACK | IFF_RUNNING;
    const bool up = control >= 0 && ::ioctl(control, SIOCSIFFLAGS, &loopback) == 0;
    if (control >= 0)
        ::close(control);
    if (!up)
        return Failed("bringing loopback up");
    FILE *file = std::fopen(resolvConf.constData(), "w");
    if (!file)
        return Failed("writing resolv.conf");
    std::fputs("nameserver 127.0.0.1\noptions timeout:30 attempts:1\n", file);
    std::fclose(file);
    if (::mount(resolvConf.constData(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
        return Failed("mounting resolv.conf");
    NameServer = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (NameServer < 0
        || ::bind(NameServer, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        return Failed("the name server's socket");
    return QString();
}

// A TCP socket on 127.0.0.1 that either never accepts (its one place in the
// queue taken, so that a connection to it is never made) or accepts and
// never says a word.
class TSilentServer
{
public:
    explicit TSilentServer(bool accepting)
    {
        FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(FSocket, reinterpret_cast<sockaddr *>(&address), length);
        ::listen(FSocket, 0);
        ::getsockname(FSocket, reinterpret_cast<sockaddr *>(&address), &length);
        FPort = ntohs(address.sin_port);
        if (!accepting) {
            // Fills the queue: later connections get no answer to their SYN.
            for (int &filler : FFillers) {
                filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
                ::connect(filler, reinterpret_cast<sockaddr *>(&address), length);
            }
        }
        FAccepting = accepting;
    }
    ~TSilentServer()
    {
        for (const int socket : FFillers)
            if (socket >= 0)
                ::close(socket);
        if (FConnection >= 0)
            ::close(FConnection);
        ::close(FSocket);
    }
    TSilentServer(const TSilentServer &) = delete;
    TSilentServer &operator=(const TSilentServer &) = delete;

    int Port() const { return FPort; }
    // True once the program's connection has come (and was taken).
    bool Reached()
    {
        if (!FAccepting)
            return true;
        if (FConnection < 0) {
            pollfd waiting{FSocket, POLLIN, 0};
            if (::poll(&waiting, 1, 0) > 0)
                FConnection = ::accept4(FSocket, nullptr, nullptr, SOCK_CLOEXEC);
        }
        return FConnection >= 0;
    }

private:
    int FSocket = -1;
    int FPort = 0;
    bool FAccepting = false;
    int FConnection = -1;
    int FFillers[4] = {-1, -1, -1, -1};
};

bool QueryArrived()
{
    pollfd waiting{NameServer, POLLIN, 0};
    return ::poll(&waiting, 1, 0) > 0;
}

} // namespace

class TestCloseTime : public QObject
{
    Q_OBJECT

private slots:
    void closeEndsTheProcess_data();
    void closeEndsTheProcess();
};

void TestCloseTime::closeEndsTheProcess_data()
{
    QTest::addColumn<QString>("phase");
    QTest::newRow("name lookup that gets no answer") << "lookup";
    QTest::newRow("connection never accepted") << "connect";
    QTest::newRow("TLS handshake that never comes") << "tls";
    QTest::newRow("body that falls silent") << "body";
}

void TestCloseTime::closeEndsTheProcess()
{
    QFETCH(QString, phase);
    if (phase == QLatin1String("lookup") && !NamespaceFault.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no namespace of its own (") + NamespaceFault
                         + QStringLiteral("): the test cannot own a name server")));
    if (phase == QLatin1String("lookup")) {
        const TCurlLibrary *curl = TCurlLibrary::Instance();
        CURL *handle = curl ? curl->EasyInit() : nullptr;
        const bool quick = handle && curl->EasySetOpt(handle, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK;
        if (handle)
            curl->EasyCleanup(handle);
        if (!quick)
            QSKIP("the system's libcurl is older than 7.87: a stop waits for its name lookup");
    }
    TTestHttpServer http;
    TestRoutes::Register(http);
    http.Start();
    TSilentServer silent(phase == QLatin1String("tls"));
    QString server;
    std::function<bool()> waiting; // the refresh is in that phase
    if (phase == QLatin1String("lookup")) {
        server = QStringLiteral("http://rates.vallumo.test:%1").arg(http.Port());
        waiting = QueryArrived;
    } else if (phase == QLatin1String("connect")) {
        server = QStringLiteral("http://127.0.0.1:%1").arg(silent.Port());
        waiting = [] { return true; };
    } else if (phase == QLatin1String("tls")) {
        server = QStringLiteral("https://127.0.0.1:%1").arg(silent.Port());
        waiting = [&silent] { return silent.Reached(); };
    } else {
        server = http.Url();
        waiting = [&http] {
            return http.RequestedPaths().contains(QStringLiteral("/stall-midway"));
        };
    }

    TProgramFolder folder;
    QVERIFY(QFile::copy(QStringLiteral(VALLUMO_LOOPBACK_EXE), folder.ExecutablePath()));
    QVERIFY(QFile::setPermissions(folder.ExecutablePath(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    folder.WriteRates("USD=1.08\r\n");
    TProgramFolder::SetFileTime(folder.RateFile(), QDateTime::currentDateTime().addDays(-2));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VALLUMO_TEST_SERVER_URL"), server);
    if (phase == QLatin1String("body"))
        environment.insert(QStringLiteral("VALLUMO_TEST_RATES_URL"),
                           http.Url() + QStringLiteral("/stall-midway"));
    // The window opens without waiting for the refresh.
    environment.insert(QStringLiteral("VALLUMO_TEST_STARTUP_TIME"), QStringLiteral("200"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(folder.Path());
    const auto stop = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished(5000);
    });
    program.start(folder.ExecutablePath(), {});
    QVERIFY(program.waitForStarted(5000));
    const QDeadlineTimer shown(20000);
    while (!program.canReadLine() && program.state() == QProcess::Running && !shown.hasExpired())
        program.waitForReadyRead(100);
    QVERIFY2(program.readLine().startsWith("shown|"), "the window did not appear");
    const QDeadlineTimer inPhase(10000);
    while (!waiting() && !inPhase.hasExpired())
        QTest::qWait(20);
    QVERIFY2(waiting(), "the refresh never reached the phase");
    // In the phase for a moment, as a user's close would find it.
    QTest::qWait(300);

    QElapsedTimer clock;
    clock.start();
    program.write("close\n");
    // Long enough to see how long a close that waits for the lookup takes.
    QVERIFY(program.waitForFinished(45000));
    const qint64 elapsed = clock.elapsed();

    qInfo("%s: the process ended %lld ms after the close", qPrintable(phase), elapsed);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // A generous bound: the close takes some tens of milliseconds.
    QVERIFY2(elapsed < 500, qPrintable(QString::number(elapsed)));
}

int main(int argc, char **argv)
{
    // Before any thread: only a process of one thread enters the namespaces
    // whole.
    const QByteArray resolvConf =
        QByteArray("/tmp/vallumo-closetime-resolv.") + QByteArray::number(::getpid());
    NamespaceFault = EnterNamespace(resolvConf);
    QApplication application(argc, argv);
    TestCloseTime test;
    const int result = QTest::qExec(&test, argc, argv);
    ::unlink(resolvConf.constData());
    return result;
}

#include "test_closetime.moc"
