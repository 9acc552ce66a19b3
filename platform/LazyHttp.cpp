/*
 * Loads the HTTP client from its module on the first request and passes requests on to it. A
 * failed load is remembered, and each request then gets a transfer that reports the reason through
 * its callback.
 */
#include "platform/LazyHttp.h"

#include "platform/ProgramModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QObject>
#include <QTimer>

namespace {

// A request that could not be sent: reports its failure from the event loop,
// unless it is destroyed first.
class FailedTransfer final : public QObject, public HttpTransfer {
public:
    FailedTransfer(IHttp::Done done, const QString &reason)
    {
        // The zero timer waits for the event loop, so done never runs inside get(); with this as
        // its context, destruction cancels it.
        QTimer::singleShot(0, this, [done = std::move(done), reason] {
            done(HttpResult{false, QByteArray(), reason});
        });
    }
};

} // namespace

LazyHttp::LazyHttp() = default;

LazyHttp::~LazyHttp() = default;

std::unique_ptr<HttpTransfer> LazyHttp::get(const HttpRequest &request, Done done)
{
    // The fixed prefix keeps loadError_ from being empty after a failure, which stops a second
    // attempt.
    if (!client_ && loadError_.isEmpty()) {
        QString error;
        auto make = reinterpret_cast<MakeHttpClient *>(
            programModuleEntry(QStringLiteral("verlindo-http"), VERLINDO_STRINGIFY(VERLINDO_HTTP_MODULE_ENTRY), error));
        if (make)
            client_.reset(make());
        else
            loadError_ = QStringLiteral("HTTP client not loaded: %1").arg(error);
    }
    if (!client_)
        return std::make_unique<FailedTransfer>(std::move(done), loadError_);
    return client_->get(request, std::move(done));
}
