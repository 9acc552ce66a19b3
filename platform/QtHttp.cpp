/*
 * Runs GET requests on one shared QNetworkAccessManager, each as a transfer object that the caller
 * owns. Constructing a transfer checks the address, starts the time limit and sends; the reply's
 * signals then gather the body until a result, a failure or a redirect is reached. A redirect
 * drops the current reply and sends again within the same transfer. Outcomes go through one ending
 * step, which stops the timer and reply before calling back, while destroying a transfer cancels
 * it without a callback.
 */
#include "platform/QtHttp.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace {

bool isHttps(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One GET on Qt Network. The time limit runs from sending to the last byte,
// whatever the server sends meanwhile (a trickle of bytes keeps an inactivity
// timer from ever firing, so there is none), redirects included. Redirects are
// followed here, each checked before it is asked for.
class QtHttpTransfer final : public QObject, public HttpTransfer {
public:
    QtHttpTransfer(QNetworkAccessManager &manager, const HttpRequest &request, IHttp::Done done)
        : manager_(&manager)
        , request_(request)
        , done_(std::move(done))
    {
        if (!isHttpAddress(request.url)) {
            // Put off to the event loop, so the callback never runs inside the constructor, before
            // the caller holds the transfer. With `this` as context, destroying the transfer first
            // cancels the report.
            QTimer::singleShot(0, this, [this] { fail(QStringLiteral("not an http or https address")); });
            return;
        }
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { fail(QStringLiteral("time limit passed")); });
        timer_.start(request.timeLimit);
        send(request.url);
    }

    ~QtHttpTransfer() override { stop(); }

private:
    void send(const QUrl &url)
    {
        current_ = url;
        body_.clear();
        QNetworkRequest get(url);
        for (const auto &[name, value] : request_.headers)
            get.setRawHeader(name, value);
        get.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        get.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        reply_ = manager_->get(get);
        // The one byte above the limit lets takeBody() tell a body that is too long from one that
        // just fits: with a limit of 100, 101 buffered bytes fail.
        reply_->setReadBufferSize(request_.maxBodySize + 1);
        connect(reply_, &QNetworkReply::readyRead, this, &QtHttpTransfer::readBody);
        connect(reply_, &QNetworkReply::finished, this, &QtHttpTransfer::finished);
    }

    bool takeBody()
    {
        body_ += reply_->readAll();
        if (body_.size() <= request_.maxBodySize)
            return true;
        fail(QStringLiteral("body longer than %1 bytes").arg(request_.maxBodySize));
        return false;
    }

    void readBody() { takeBody(); }

    void finished()
    {
        if (reply_->error() != QNetworkReply::NoError)
            return fail(reply_->errorString());
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (isRedirect(status))
            return redirect(reply_->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
        // Qt already reports 4xx and 5xx as errors above; this catches the rest, such as 304, and
        // a missing status, which reads as 0.
        if (status < 200 || status > 299)
            return fail(QStringLiteral("HTTP status %1").arg(status));
        // Collects what arrived since the last readyRead. On false the failure has been reported
        // and this transfer may be destroyed, so nothing may follow.
        if (takeBody())
            end(HttpResult{true, body_, QString()});
    }

    void redirect(const QUrl &to)
    {
        const QUrl next = current_.resolved(to);
        if (to.isEmpty())
            return fail(QStringLiteral("redirect without an address"));
        if (++redirects_ > request_.maxRedirects)
            return fail(QStringLiteral("too many redirects"));
        if (!isHttpAddress(next))
            return fail(QStringLiteral("redirect to a non-web address"));
        if (isHttps(current_) && !isHttps(next))
            return fail(QStringLiteral("redirect from https to http"));
        if (!manager_)
            return fail(QStringLiteral("the client is gone"));
        dropReply();
        send(next);
    }

    void fail(const QString &reason) { end(HttpResult{false, QByteArray(), reason}); }

    // Ends the request and reports once. The callback may destroy this
    // transfer, so nothing here touches it after the call.
    void end(const HttpResult &result)
    {
        stop();
        // Taken out of the member first: the callback outlives the transfer it may destroy, and a
        // second end finds nothing to call.
        IHttp::Done done = std::exchange(done_, nullptr);
        if (done)
            done(result);
    }

    void stop()
    {
        timer_.stop();
        dropReply();
    }

    void dropReply()
    {
        // The reply is the manager's: gone already when the client went first.
        if (QPointer<QNetworkReply> reply = std::exchange(reply_, nullptr)) {
            // Disconnected before abort(), which emits finished() at once and would otherwise
            // re-enter this class.
            reply->disconnect(this);
            reply->abort();
            reply->deleteLater();
        }
    }

    QPointer<QNetworkAccessManager> manager_;
    const HttpRequest request_;
    IHttp::Done done_;
    QUrl current_;
    QPointer<QNetworkReply> reply_;
    QTimer timer_;
    QByteArray body_;
    int redirects_ = 0;
};

} // namespace

QtHttp::QtHttp() = default;

QtHttp::~QtHttp() = default;

std::unique_ptr<HttpTransfer> QtHttp::get(const HttpRequest &request, Done done)
{
    if (!manager_)
        manager_ = std::make_unique<QNetworkAccessManager>();
    return std::make_unique<QtHttpTransfer>(*manager_, request, std::move(done));
}
