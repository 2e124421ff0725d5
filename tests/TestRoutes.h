#pragma once

#include "TestHttpServer.h"

#include <QByteArray>
#include <QString>

// The answers a test server gives for downloads, good and bad, by name.
// Stalling answers hold on until the server is stopped.
namespace TestRoutes {

inline const QByteArray RatesBody = "USD=1.0841\r\nGBP=0.8567\r\n";
inline const QByteArray HtmlPage =
    "<html><head><title>Sign in</title></head><body>Welcome to the network</body></html>";

// "/rates", "/redirect" (to /rates), "/redirect-loop", "/missing" (404),
// "/error" (500 with a page), "/portal" (200 with a page), "/truncated"
// (announces more than it sends, then closes), "/stall" (never answers),
// "/stall-midway" (falls silent after part of the body), "/slow" (the rates
// after half a second).
httplib::Server::Handler Route(TTestHttpServer &server, const QString &name);

// Serves every answer at its own name.
void Register(TTestHttpServer &server);

// Serves a banner set of one picture: count.txt holding 1, and 1.png.
void ServeOneBanner(TTestHttpServer &server, const QByteArray &picture);

} // namespace TestRoutes
