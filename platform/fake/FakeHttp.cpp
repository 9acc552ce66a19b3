/*
 * Holds requests in a queue until the test answers them, oldest first. The client owns the queue's
 * state and each transfer has a weak reference to it, with an id to find its own entry. Destroying
 * a transfer whose request is still queued removes the request and counts it as aborted.
 */
#include "platform/fake/FakeHttp.h"

struct FakeHttp::State {
    struct Call {
        int id;
        Done done;
    };
    std::deque<Call> underWay;
    int nextId = 0;
    int aborted = 0;
};

namespace {

class FakeTransfer : public HttpTransfer {
public:
    FakeTransfer(std::weak_ptr<FakeHttp::State> state, int id)
        : state_(std::move(state))
        , id_(id)
    {
    }
    ~FakeTransfer() override;

private:
    std::weak_ptr<FakeHttp::State> state_;
    int id_;
};

} // namespace

FakeHttp::FakeHttp()
    : state_(std::make_shared<State>())
{
}

FakeHttp::~FakeHttp() = default;

std::unique_ptr<HttpTransfer> FakeHttp::get(const HttpRequest &request, Done done)
{
    requests.append(request);
    const int id = state_->nextId++;
    state_->underWay.push_back(State::Call{id, std::move(done)});
    return std::make_unique<FakeTransfer>(state_, id);
}

bool FakeHttp::answer(const HttpResult &result)
{
    if (state_->underWay.empty())
        return false;
    // The callback is moved out and its entry removed before the call, so it may send a new
    // request or destroy its transfer without disturbing the queue or counting as aborted.
    Done done = std::move(state_->underWay.front().done);
    state_->underWay.pop_front();
    done(result);
    return true;
}

int FakeHttp::pending() const
{
    return int(state_->underWay.size());
}

int FakeHttp::aborted() const
{
    return state_->aborted;
}

FakeTransfer::~FakeTransfer()
{
    const std::shared_ptr<FakeHttp::State> state = state_.lock();
    // The client went first, so there is no queue left to update.
    if (!state)
        return;
    for (auto it = state->underWay.begin(); it != state->underWay.end(); ++it) {
        if (it->id == id_) {
            state->underWay.erase(it);
            ++state->aborted;
            return;
        }
    }
}
