/*
 * Supplies request handlers that make a loopback server answer well, wrongly, slowly or without
 * end, for tests of a downloading client. Route turns a name into a handler, and Register mounts
 * the listed names at paths of the same name; the other functions serve a body, a banner or an
 * answer held back until released. Handlers that stall wait through WaitUntilStopping, so
 * destroying the server wakes them and its thread can be joined.
 */
#include "TestRoutes.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace TestRoutes {

namespace {

// Each name here needs a branch in Route, or Register ends the test process with qFatal.
const char *const Names[] = {"/rates",   "/redirect",  "/redirect-loop", "/missing",      "/error",
                             "/portal",  "/truncated", "/stall",         "/stall-midway", "/slow",
                             "/trickle", "/endless",   "/portal-script"};

} // namespace

httplib::Server::Handler Route(TTestHttpServer &server, const QString &name)
{
    using httplib::Request;
    using httplib::Response;
    using namespace std::chrono_literals;
    // The handlers capture copies of these strings, as they run long after this function has
    // returned.
    const std::string rates = RatesBody.toStdString();
    const std::string page = HtmlPage.toStdString();

    if (name == QLatin1String("/rates"))
        return [rates](const Request &, Response &response) {
            response.set_content(rates, "text/plain");
        };
    // The target is a fixed path, so /rates has to be registered on the same server.
    if (name == QLatin1String("/redirect"))
        return [](const Request &, Response &response) { response.set_redirect("/rates"); };
    if (name == QLatin1String("/redirect-loop"))
        return [](const Request &, Response &response) { response.set_redirect("/redirect-loop"); };
    if (name == QLatin1String("/missing"))
        return [](const Request &, Response &response) {
            response.status = 404;
            response.set_content("not here", "text/plain");
        };
    if (name == QLatin1String("/error"))
        return [page](const Request &, Response &response) {
            response.status = 500;
            response.set_content(page, "text/html");
        };
    if (name == QLatin1String("/portal"))
        return [page](const Request &, Response &response) {
            response.set_content(page, "text/html");
        };
    if (name == QLatin1String("/portal-script"))
        return [](const Request &, Response &response) {
            response.set_content(ScriptPage.toStdString(), "text/html");
        };
    if (name == QLatin1String("/truncated"))
        return [](const Request &, Response &response) {
            // Announces 1000 bytes but sends 10; returning false then breaks off the answer, so
            // the client sees a body shorter than its stated length.
            response.set_content_provider(1000, "text/plain",
                                          [](size_t, size_t, httplib::DataSink &sink) {
                                              sink.write("USD=1.0841", 10);
                                              return false;
                                          });
        };
    if (name == QLatin1String("/stall"))
        return [&server](const Request &, Response &response) {
            server.WaitUntilStopping(30s);
            response.set_content("late", "text/plain");
        };
    if (name == QLatin1String("/stall-midway"))
        return [&server](const Request &, Response &response) {
            response.set_content_provider(
                1000, "text/plain", [&server](size_t offset, size_t, httplib::DataSink &sink) {
                    // The provider is called again with the number of bytes sent so far: the first
                    // call sends 10 bytes, the second arrives with offset 10 and stalls.
                    if (offset == 0) {
                        sink.write("USD=1.0841", 10);
                        return true;
                    }
                    server.WaitUntilStopping(30s);
                    return false;
                });
        };
    if (name == QLatin1String("/slow"))
        return [&server, rates](const Request &, Response &response) {
            server.WaitUntilStopping(500ms);
            response.set_content(rates, "text/plain");
        };
    if (name == QLatin1String("/trickle"))
        return [&server](const Request &, Response &response) {
            // A chunked answer states no length, so the client cannot tell that this one has no
            // end.
            response.set_chunked_content_provider(
                "text/plain", [&server](size_t offset, httplib::DataSink &sink) {
                    if (offset == 0)
                        return sink.write("USD=1.0841\r\n", 12);
                    // One byte every 200 ms keeps the connection from falling idle, so a limit on
                    // silence alone would not end the download. Stopping the server does.
                    return !server.WaitUntilStopping(200ms) && sink.write("\n", 1);
                });
        };
    if (name == QLatin1String("/endless"))
        return [&server](const Request &, Response &response) {
            response.set_chunked_content_provider("text/plain", [&server](size_t offset,
                                                                          httplib::DataSink &sink) {
                if (offset == 0)
                    return sink.write("USD=1.0841\r\n", 12);
                static const std::string blanks(64 * 1024, '\n');
                // A wait of 0 ms only looks at the stop flag, so blank lines flow as fast as the
                // client takes them until it hangs up or the server stops.
                return !server.WaitUntilStopping(0ms) && sink.write(blanks.data(), blanks.size());
            });
        };
    qFatal("no test route %s", qPrintable(name));
}

void ServeBody(TTestHttpServer &server, const std::string &path, const QByteArray &body,
               bool chunked)
{
    // Shared ownership keeps the body alive for the chunk provider, which runs after the handler
    // has returned, and spares a copy for each request.
    const auto shared = std::make_shared<std::string>(body.toStdString());
    server.Server().Get(
        path, [shared, chunked](const httplib::Request &, httplib::Response &response) {
            if (!chunked) {
                response.set_content(*shared, "text/plain");
                return;
            }
            response.set_chunked_content_provider(
                "text/plain", [shared](size_t offset, httplib::DataSink &sink) {
                    // done() sends the closing chunk that marks the body as complete. An empty
                    // body gets here on the first call.
                    if (offset >= shared->size()) {
                        sink.done();
                        return true;
                    }
                    // Sends at most 16384 bytes a call: a body of 40000 goes out as 16384, 16384
                    // and 7232.
                    const size_t n = std::min<size_t>(16384, shared->size() - offset);
                    return sink.write(shared->data() + offset, n);
                });
        });
}

void Register(TTestHttpServer &server)
{
    for (const char *name : Names)
        server.Server().Get(name, Route(server, QLatin1String(name)));
}

void ServeOneBanner(TTestHttpServer &server, const QByteArray &picture)
{
    using httplib::Request;
    using httplib::Response;
    // A count of 1 leaves a picker one choice, so the picture asked for is always 1.png.
    server.Server().Get("/banner/banners/count.txt", [](const Request &, Response &response) {
        response.set_content("1", "text/plain");
    });
    server.Server().Get("/banner/banners/1.png",
                        [body = picture.toStdString()](const Request &, Response &response) {
                            response.set_content(body, "image/png");
                        });
}

// The handler keeps a pointer to this object and a reference to the server, so the object must
// outlive the serving of requests.
httplib::Server::Handler THeldAnswer::Serve(TTestHttpServer &server, int status,
                                            const QByteArray &body)
{
    using namespace std::chrono_literals;
    return [this, &server, status, body = body.toStdString()](const httplib::Request &,
                                                              httplib::Response &response) {
        // Checks for release about every 20 ms. If the server stops first, the request is answered
        // with 503, so a test that never releases it can still shut the server down.
        while (!FReleased.load())
            if (server.WaitUntilStopping(20ms)) {
                response.status = 503;
                return;
            }
        response.status = status;
        response.set_content(body, "text/plain");
    };
}

} // namespace TestRoutes
