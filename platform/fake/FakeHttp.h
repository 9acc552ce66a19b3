#pragma once

#include "platform/Http.h"

#include <QList>

#include <deque>
#include <memory>

// Records the requests sent and ends them when the test says so.
class FakeHttp : public IHttp {
public:
    FakeHttp();
    ~FakeHttp() override;

    std::unique_ptr<HttpTransfer> get(const HttpRequest &request, Done done) override;

    // Ends the oldest request under way with `result`; false when none is.
    bool answer(const HttpResult &result);
    // Requests under way.
    int pending() const;

    // Every request sent, in order.
    QList<HttpRequest> requests;
    // Requests whose transfer was destroyed before they ended.
    int aborted() const;

    // What the transfers share with the client, which may go first.
    struct State;

private:
    std::shared_ptr<State> state_;
};
