#pragma once

#include "TestHttpServer.h"

#include <QByteArray>
#include <QString>

#include <atomic>

// The answers a test server gives for downloads, good and bad, by name.
// Stalling answers hold on until the server is stopped.
namespace TestRoutes {

inline const QByteArray RatesBody = "USD=1.0841\r\nGBP=0.8567\r\n";
inline const QByteArray HtmlPage =
    "<html><head><title>Sign in</title></head><body>Welcome to the network</body></html>";
// A captive network's page with a line of script shaped like a rate, after
// blank lines.
inline const QByteArray ScriptPage = "\r\n  \n<!DOCTYPE html>\n<html><script>\n"
                                     "var seconds = 5\n</script></html>\n";

// "/rates", "/redirect" (to /rates), "/redirect-loop", "/missing" (404),
// "/error" (500 with a page), "/portal" (200 with a page), "/truncated"
// (announces more than it sends, then closes), "/stall" (never answers),
// "/stall-midway" (falls silent after part of the body), "/slow" (the rates
// after half a second), "/portal-script" (ScriptPage), "/trickle" (a rate
// line, then one byte every 200 ms without end), "/endless" (a rate line,
// then blank lines as fast as they go, without end and without a length).
httplib::Server::Handler Route(TTestHttpServer &server, const QString &name);

// Serves every answer at its own name.
void Register(TTestHttpServer &server);

// Serves a banner set of one picture: count.txt holding 1, and 1.png.
void ServeOneBanner(TTestHttpServer &server, const QByteArray &picture);

// Serves the body at the path with status 200, its length announced or,
// chunked, not.
void ServeBody(TTestHttpServer &server, const std::string &path, const QByteArray &body,
               bool chunked = false);

// An answer held back until the test lets it go; a server that is being
// stopped meanwhile answers 503 instead.
class THeldAnswer
{
public:
    httplib::Server::Handler Serve(TTestHttpServer &server, int status, const QByteArray &body);
    void Release() { FReleased = true; }

private:
    std::atomic<bool> FReleased{false};
};

} // namespace TestRoutes
