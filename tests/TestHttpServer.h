#pragma once

#include <httplib.h>

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class TTestCertificate;

// A loopback HTTP server for tests: bound to 127.0.0.1 on a free port when
// constructed, serving on its own thread once started, stopped and joined
// when destroyed. Register the handlers on Server() before Start().
class TTestHttpServer
{
public:
    TTestHttpServer();
    // Serves https with the certificate (TestTls.h).
    explicit TTestHttpServer(const TTestCertificate &certificate);
    ~TTestHttpServer();
    TTestHttpServer(const TTestHttpServer &) = delete;
    TTestHttpServer &operator=(const TTestHttpServer &) = delete;

    httplib::Server &Server() { return *FServer; }

    // Starts serving; returns once the server accepts requests.
    void Start();

    int Port() const { return FPort; }
    // "http://127.0.0.1:<port>" ("https://..." for a TLS server), no trailing
    // slash.
    QString Url() const;

    // Requests that reached the server, counted before they are answered.
    int RequestCount() const { return FRequestCount.load(); }
    // Their paths, in arrival order.
    QStringList RequestedPaths() const;

    // For handlers that stall on purpose: waits up to the duration and
    // returns early (true) once the server is being stopped.
    bool WaitUntilStopping(std::chrono::milliseconds duration);

private:
    void SetUp();

    std::unique_ptr<httplib::Server> FServer;
    bool FTls = false;
    int FPort = -1;
    std::thread FThread;
    std::atomic<int> FRequestCount{0};
    mutable std::mutex FMutex;
    std::condition_variable FStopping;
    bool FStopRequested = false;
    QStringList FPaths;
};

// A port on 127.0.0.1 on which nothing listens (a server bound and closed).
int ClosedLoopbackPort();
