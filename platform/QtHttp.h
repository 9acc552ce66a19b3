#pragma once

#include "platform/Http.h"

#include <memory>

class QNetworkAccessManager;

// The HTTP client on Qt Network. HTTPS (TLS, with the system's certificates)
// for https addresses. Its requests belong to the thread that made it, whose
// event loop must run.
class QtHttp : public IHttp {
public:
    QtHttp();
    ~QtHttp() override;

    std::unique_ptr<HttpTransfer> get(const HttpRequest &request, Done done) override;

private:
    // Made at the first request, so a program that never asks makes none.
    std::unique_ptr<QNetworkAccessManager> manager_;
};
