#pragma once

#include "platform/Http.h"

#include <memory>

// The programs' HTTP client. The client on Qt Network (QtHttp) is built as a
// module beside the program, verlindo-http, and loaded at the first request:
// Qt Network and the dozen libraries it brings would otherwise be loaded at
// every start of the program and of every verlindo-cli command, a few
// milliseconds each time, for the update check alone. Without the module a
// request fails, from the event loop, saying so.
class LazyHttp : public IHttp {
public:
    LazyHttp();
    ~LazyHttp() override;

    std::unique_ptr<HttpTransfer> get(const HttpRequest &request, Done done) override;

private:
    std::unique_ptr<IHttp> client_;
    QString loadError_;
};

// The module's entry: makes its client. The name the loader looks for.
#define VERLINDO_HTTP_MODULE_ENTRY verlindoMakeHttpClient
extern "C" using MakeHttpClient = IHttp * ();
