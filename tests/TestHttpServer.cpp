#include "TestHttpServer.h"

#include "TestTls.h"

#include <QtGlobal>

TTestHttpServer::TTestHttpServer() : FServer(std::make_unique<httplib::Server>())
{
    SetUp();
}

TTestHttpServer::TTestHttpServer(const TTestCertificate &certificate)
    : FServer(std::make_unique<httplib::SSLServer>(certificate.Certificate(), certificate.Key())),
      FTls(true)
{
    if (!FServer->is_valid())
        qFatal("the test server cannot use its certificate");
    SetUp();
}

void TTestHttpServer::SetUp()
{
    FServer->set_pre_routing_handler([this](const httplib::Request &request, httplib::Response &) {
        {
            const std::lock_guard lock(FMutex);
            FPaths.append(QString::fromStdString(request.path));
        }
        ++FRequestCount;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // A stalled request must not keep the server's threads busy long after
    // the test has given up on it.
    FServer->set_read_timeout(5, 0);
    FServer->set_write_timeout(5, 0);
    FPort = FServer->bind_to_any_port("127.0.0.1");
    if (FPort <= 0)
        qFatal("the test server cannot bind to 127.0.0.1");
}

TTestHttpServer::~TTestHttpServer()
{
    {
        const std::lock_guard lock(FMutex);
        FStopRequested = true;
    }
    FStopping.notify_all();
    if (FThread.joinable()) {
        FServer->stop();
        FThread.join();
    }
}

void TTestHttpServer::Start()
{
    if (FThread.joinable())
        return;
    FThread = std::thread([this] { FServer->listen_after_bind(); });
    // stop() is a no-op until the server runs, so the destructor needs it running.
    for (int round = 0; round < 500 && !FServer->is_running(); ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!FServer->is_running())
        qFatal("the test server did not start");
}

QString TTestHttpServer::Url() const
{
    return (FTls ? QStringLiteral("https://127.0.0.1:%1") : QStringLiteral("http://127.0.0.1:%1"))
        .arg(FPort);
}

QStringList TTestHttpServer::RequestedPaths() const
{
    const std::lock_guard lock(FMutex);
    return FPaths;
}

bool TTestHttpServer::WaitUntilStopping(std::chrono::milliseconds duration)
{
    std::unique_lock lock(FMutex);
    return FStopping.wait_for(lock, duration, [this] { return FStopRequested; });
}

int ClosedLoopbackPort()
{
    // A server that never ran keeps its socket open, so run one and stop it.
    TTestHttpServer server;
    server.Start();
    return server.Port();
}
