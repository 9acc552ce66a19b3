#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

// Whether `url` is an http or https address with a host: the only addresses
// fetched, followed or handed on as web pages.
bool isHttpAddress(const QUrl &url);

// One GET request and the bounds it runs within.
struct HttpRequest {
    QUrl url;
    // Raw request headers, name and value.
    QList<QPair<QByteArray, QByteArray>> headers;
    // For the whole request, from sending it to the last byte of the body.
    std::chrono::milliseconds timeLimit{10000};
    // A longer body fails the request.
    qint64 maxBodySize = 64 * 1024;
    // Redirects followed, each only to http or https (never from https down to http).
    int maxRedirects = 3;
};

// How a request ended: the body of a successful (2xx) response, or a failure
// with a short reason (no connection, an error status, a limit passed...).
struct HttpResult {
    bool ok = false;
    QByteArray body;
    QString error;
};

// A request under way. Destroying it aborts the request; its callback is then
// never called.
class HttpTransfer {
public:
    virtual ~HttpTransfer() = default;
};

// An HTTP client. Requests run while the event loop runs; nothing blocks.
class IHttp {
public:
    using Done = std::function<void(const HttpResult &)>;

    virtual ~IHttp() = default;
    // Sends `request` and returns at once. `done` is called once, from the
    // event loop, when the request ends (never from inside get()). Only http
    // and https addresses are fetched; any other fails.
    virtual std::unique_ptr<HttpTransfer> get(const HttpRequest &request, Done done) = 0;
};
