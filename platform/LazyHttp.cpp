#include "platform/LazyHttp.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QObject>
#include <QTimer>

namespace {

// A request that could not be sent: reports its failure from the event loop,
// unless it is destroyed first.
class FailedTransfer final : public QObject, public HttpTransfer {
public:
    FailedTransfer(IHttp::Done done, const QString &reason)
    {
        QTimer::singleShot(0, this, [done = std::move(done), reason] {
            done(HttpResult{false, QByteArray(), reason});
        });
    }
};

#define VERLINDO_STRINGIFY2(name) #name
#define VERLINDO_STRINGIFY(name) VERLINDO_STRINGIFY2(name)

} // namespace

LazyHttp::LazyHttp() = default;

LazyHttp::~LazyHttp() = default;

std::unique_ptr<HttpTransfer> LazyHttp::get(const HttpRequest &request, Done done)
{
    if (!client_ && loadError_.isEmpty()) {
        // Beside the program only: the module is part of the installed program.
        QLibrary module(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("verlindo-http")));
        auto make = reinterpret_cast<MakeHttpClient *>(module.resolve(VERLINDO_STRINGIFY(VERLINDO_HTTP_MODULE_ENTRY)));
        if (make)
            client_.reset(make());
        else
            loadError_ = QStringLiteral("HTTP client not loaded: %1").arg(module.errorString());
        // The module stays loaded for the program's life: its code runs the requests.
    }
    if (!client_)
        return std::make_unique<FailedTransfer>(std::move(done), loadError_);
    return client_->get(request, std::move(done));
}
