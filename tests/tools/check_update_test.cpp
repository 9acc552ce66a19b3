/*
 * Runs the check-update command as a separate process against an HTTP server inside the test, and
 * compares what it prints for a newer version, the same version, an unusable address and a failed
 * request. Wrong arguments must end with exit code 2 and the usage on standard error.
 */
#include "tests/support/TestHttpServer.h"

#include <QProcess>

#include "tests/tools/CliRun.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Runs verlindo-cli while the test's own server goes on answering.
CliRun checkUpdate(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(VERLINDO_CLI_PATH), QStringList{QStringLiteral("check-update")} + arguments);
    // QProcess::waitForFinished would block without running the event loop that the server needs
    // to reply, so the state is polled instead.
    waitFor([&process] { return process.state() == QProcess::NotRunning; }, 60s);
    return CliRun{process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

TEST(CheckUpdate, PrintsWhatTheAboutBoxShowsAndTheAddressItWouldOpen)
{
    struct Case {
        QByteArray body;
        int status;
        QByteArray out;
    };
    // A search that fails still exits with 0. Version 0.3 is announced and 0.2 is not; 0.3 with a
    // javascript: address, or with status 404 and a good body, counts as a failed search.
    const Case cases[] = {
        {"0.3|https://www.example.org/scarica\r\n", 200,
         "E' disponibile la versione 0.3\nhttps://www.example.org/scarica\n"},
        {"0.2|https://www.example.org/scarica", 200, "Non ci sono aggiornamenti.\n"},
        {"0.3|javascript:alert(1)", 200, "Aggiornamenti non cercati\n"},
        {"0.3|https://www.example.org/scarica", 404, "Aggiornamenti non cercati\n"},
    };
    for (const Case &c : cases) {
        // A new server for each case keeps the request count below to that case alone.
        TestHttpServer server;
        server.answer("/aggiornamenti/verlindo.txt", TestHttpServer::reply(c.status, c.body));
        // Only scheme, host and port of the address count.
        const CliRun run =
            checkUpdate({QStringLiteral("--server"), server.url().toString() + QStringLiteral("/altro")});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, c.out) << c.body.toStdString();
        // An ASSERT, since the next line reads requests[0], which must exist.
        ASSERT_EQ(server.requests.size(), 1);
        EXPECT_TRUE(server.requests[0].startsWith("GET /aggiornamenti/verlindo.txt HTTP/1.1\r\n"));
    }
}

TEST(CheckUpdate, WrongArgumentsAreRefused)
{
    // In order: the flag without its value, two schemes that are not HTTP, an address with no
    // scheme, an address without the flag, and an unknown flag.
    for (const QStringList &args :
         {QStringList{QStringLiteral("--server")},
          QStringList{QStringLiteral("--server"), QStringLiteral("ftp://127.0.0.1")},
          QStringList{QStringLiteral("--server"), QStringLiteral("file:///etc/passwd")},
          QStringList{QStringLiteral("--server"), QStringLiteral("127.0.0.1:80")},
          QStringList{QStringLiteral("http://127.0.0.1")}, QStringList{QStringLiteral("--all")}}) {
        const CliRun run = checkUpdate(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains("check-update [--server URL]")) << run.err.toStdString();
    }
}

} // namespace
