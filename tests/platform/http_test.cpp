/*
 * Drives QtHttp against a local TestHttpServer, and LazyHttp without its module, to pin down how a
 * request ends. A test sets the server's answers first, builds a request and passes it to get(),
 * which returns a transfer object; the result arrives later through the callback, while waitFor()
 * lets events run. The transfer must be held until then, because destroying it drops the request
 * without a report. Across the failure cases the result has ok false, and where the body is
 * checked it is empty.
 */
#include "platform/LazyHttp.h"
#include "platform/QtHttp.h"
#include "tests/support/TestHttpServer.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace std::chrono_literals;
using Answer = TestHttpServer::Answer;

// The client against a server of the test's own on 127.0.0.1.
class HttpTest : public ::testing::Test {
protected:
    // The path must begin with a slash, as the server's address is joined to it without one.
    HttpRequest request(const QByteArray &path, std::chrono::milliseconds limit = 2s) const
    {
        HttpRequest get;
        get.url = QUrl(server.url().toString() + QString::fromLatin1(path));
        get.timeLimit = limit;
        return get;
    }

    // Runs `get` to its end; the result, or nothing when it never ended.
    std::optional<HttpResult> run(const HttpRequest &get)
    {
        std::optional<HttpResult> result;
        // Keep the transfer in a variable: as a discarded temporary it would be destroyed at once
        // and the callback would not run.
        const auto transfer = http.get(get, [&result](const HttpResult &r) { result = r; });
        // The wait outlasts the request's own limit by five seconds, so an empty optional means
        // that the client failed to report, not that the server was slow.
        waitFor([&result] { return result.has_value(); }, get.timeLimit + 5s);
        return result;
    }

    TestHttpServer server;
    QtHttp http;
};

TEST_F(HttpTest, SendsTheGetWithItsHeaders)
{
    server.answer("/aggiornamenti/verlindo.txt", TestHttpServer::reply(200, "0.3|http://x\r\n"));
    HttpRequest get = request("/aggiornamenti/verlindo.txt");
    get.headers = {{"Accept", "text/html, */*"}, {"Content-Type", "text/html"}, {"User-Agent", "Verlindo/0.2"}};
    const std::optional<HttpResult> result = run(get);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ok) << result->error.toStdString();
    EXPECT_EQ(result->body, "0.3|http://x\r\n");
    ASSERT_EQ(server.requests.size(), 1);
    const QByteArray head = server.requests[0];
    EXPECT_TRUE(head.startsWith("GET /aggiornamenti/verlindo.txt HTTP/1.1\r\n")) << head.toStdString();
    // The leading line break ties each match to the start of a header line.
    for (const char *line :
         {"\r\nAccept: text/html, */*", "\r\nContent-Type: text/html", "\r\nUser-Agent: Verlindo/0.2"})
        EXPECT_TRUE(head.contains(line)) << line << "\n" << head.toStdString();
}

TEST_F(HttpTest, FollowsAFewRedirectsWithinTheWeb)
{
    // Three redirects, /a to /b to /c to /d, are still followed. They mix relative and absolute
    // targets and the codes 301 and 307.
    server.answer("/a", TestHttpServer::redirect("/b"));
    server.answer("/b", TestHttpServer::redirect(server.url().toString().toLatin1() + "/c", 301));
    server.answer("/c", TestHttpServer::redirect("/d", 307));
    server.answer("/d", TestHttpServer::reply(200, "here"));
    const std::optional<HttpResult> result = run(request("/a"));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ok) << result->error.toStdString();
    EXPECT_EQ(result->body, "here");

    // Starting at /z adds a fourth redirect before the same chain, and that is one too many.
    server.answer("/z", TestHttpServer::redirect("/a"));
    const std::optional<HttpResult> tooMany = run(request("/z"));
    ASSERT_TRUE(tooMany);
    EXPECT_FALSE(tooMany->ok);
}

TEST_F(HttpTest, TheBodyMayFillTheLimitButNotPassIt)
{
    // The limit is 64 KiB: 65536 bytes are delivered whole, while 65537 fail the request and not
    // even the part that fits is handed over.
    server.answer("/full", TestHttpServer::reply(200, QByteArray(64 * 1024, 'a')));
    server.answer("/over", TestHttpServer::reply(200, QByteArray(64 * 1024 + 1, 'a')));
    const std::optional<HttpResult> full = run(request("/full"));
    ASSERT_TRUE(full);
    EXPECT_TRUE(full->ok);
    EXPECT_EQ(full->body.size(), 64 * 1024);
    const std::optional<HttpResult> over = run(request("/over"));
    ASSERT_TRUE(over);
    EXPECT_FALSE(over->ok);
    EXPECT_TRUE(over->body.isEmpty());
}

// Every bad answer ends the request as a failure, within the time limit.
TEST_F(HttpTest, BadAnswersFail)
{
    struct Case {
        const char *path;
        Answer answer;
        const char *reason; // part of the failure's reason, when it is ours
    };
    // An empty reason matches every error text, so those rows check just the failure and the empty
    // body. The flood must be stopped for its length, before the time limit gets to it. The
    // replies 404, 500 and 302 carry bodies, which must not reach the caller.
    const Case cases[] = {
        {"/silent", TestHttpServer::silent(), "time limit"},
        {"/trickle", TestHttpServer::trickle(50ms), "time limit"},
        {"/flood", TestHttpServer::flood(100 * 1024 * 1024), "body longer"},
        {"/missing", TestHttpServer::reply(404, "not found"), ""},
        {"/broken", TestHttpServer::reply(500, "0.3|http://x"), ""},
        {"/moved", TestHttpServer::reply(302, "0.3|http://x"), ""},
        {"/file", TestHttpServer::redirect("file:///etc/passwd"), ""},
        {"/script", TestHttpServer::redirect("javascript:alert(1)"), ""},
        {"/loop", TestHttpServer::redirect("/loop"), ""},
    };
    for (const Case &c : cases) {
        server.answer(c.path, c.answer);
        const std::optional<HttpResult> result = run(request(c.path, 800ms));
        ASSERT_TRUE(result) << c.path;
        EXPECT_FALSE(result->ok) << c.path;
        EXPECT_TRUE(result->body.isEmpty()) << c.path;
        EXPECT_TRUE(result->error.contains(QLatin1String(c.reason))) << c.path << ": " << result->error.toStdString();
    }
}

// No server on the port, or an address that is not http or https (never
// fetched): a failure, reported from the event loop, never from inside get().
TEST_F(HttpTest, NoServerAndNoWebAddressFail)
{
    QUrl closed;
    {
        // The address is read while the server lives; leaving the block destroys it, so nothing
        // listens on that port any more.
        TestHttpServer gone;
        closed = gone.url();
    }
    for (const QString &url : {closed.toString() + QStringLiteral("/x"), QStringLiteral("file:///etc/passwd"),
                               QStringLiteral("data:,0.3|http://x"), QString()}) {
        // request() is used for its time limit; the address is replaced on the next line.
        HttpRequest get = request("/");
        get.url = QUrl(url);
        std::optional<HttpResult> result;
        const auto transfer = http.get(get, [&result](const HttpResult &r) { result = r; });
        // get() has returned, yet nothing may be reported so far, even for an address that can be
        // refused at once. A caller can thus store the transfer before its callback runs.
        EXPECT_FALSE(result) << url.toStdString();
        waitFor([&result] { return result.has_value(); }, 5s);
        ASSERT_TRUE(result) << url.toStdString();
        EXPECT_FALSE(result->ok) << url.toStdString();
        EXPECT_TRUE(result->body.isEmpty());
    }
}

// An https address speaks TLS: a server that only speaks plain HTTP fails it.
TEST_F(HttpTest, HttpsSpeaksTls)
{
    server.setDefault(TestHttpServer::reply(200, "0.3|http://x"));
    HttpRequest get = request("/aggiornamenti/verlindo.txt");
    // Host and port stay the same, so the TLS handshake meets the plain server.
    get.url.setScheme(QStringLiteral("https"));
    const std::optional<HttpResult> result = run(get);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    // No request may show up here: one would mean that the client had fallen back to sending it
    // unencrypted.
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(HttpTest, DestroyingTheTransferAbortsItSilently)
{
    server.setDefault(TestHttpServer::silent());
    bool called = false;
    auto transfer = http.get(request("/x", 300ms), [&called](const HttpResult &) { called = true; });
    // Wait until the server has the request, so that the reset hits a transfer under way and not
    // one still to start.
    waitFor([this] { return !server.requests.isEmpty(); }, 5s);
    transfer.reset();
    // The condition is never true, so this waits the full 600 ms, twice the request's limit of 300
    // ms. A timer that outlived the transfer would have fired by then.
    waitFor([] { return false; }, 600ms);
    EXPECT_FALSE(called);
}

} // namespace

// The tests run from a folder without the module verlindo-http: the lazy
// client reports the failure from the event loop, as any failed request.
TEST(LazyHttpTest, WithoutItsModuleARequestFailsLater)
{
    LazyHttp http;
    HttpRequest get;
    get.url = QUrl(QStringLiteral("http://127.0.0.1:9/"));
    std::optional<HttpResult> result;
    const auto transfer = http.get(get, [&result](const HttpResult &r) { result = r; });
    EXPECT_FALSE(result);
    waitFor([&result] { return result.has_value(); }, 5s);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok);
    // The text tells the missing module apart from a refused connection, which would fail this
    // request too.
    EXPECT_TRUE(result->error.contains(QLatin1String("not loaded"))) << result->error.toStdString();
}

TEST(LazyHttpTest, ARequestDroppedBeforeItFailedNeverReports)
{
    LazyHttp http;
    bool called = false;
    // The transfer is destroyed as soon as get() returns it, before the event loop has had a
    // chance to deliver the failure.
    http.get(HttpRequest{}, [&called](const HttpResult &) { called = true; }).reset();
    // Two passes, so that an event posted during the first is handled as well.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}
