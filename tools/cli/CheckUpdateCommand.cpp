// verlindo-cli check-update [--server URL]
//
// Runs the about box's update check against the built-in update server or the
// one at URL (its scheme, host and port; the request goes to
// /aggiornamenti/verlindo.txt there) and prints the status text the about box
// would show, then, when a newer version is named, the address it would open.
// Opens nothing.

#include "about/UpdateCheck.h"
#include "platform/LazyHttp.h"
#include "tools/cli/Commands.h"

#include <QCoreApplication>

namespace cli {

int checkUpdateCommand(Arguments args)
{
    const QString server = args.takeOption(QStringLiteral("--server"));
    args.positional(0, 0);
    const QUrl address = server.isNull() ? updatecheck::serverAddress() : QUrl(server, QUrl::StrictMode);
    if (updatecheck::fileAddress(address).isEmpty())
        throw UsageError();

    // The request runs on an event loop, which only this command needs.
    int argc = 1;
    char name[] = "verlindo-cli";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    LazyHttp http;
    updatecheck::Outcome outcome;
    const std::unique_ptr<HttpTransfer> check =
        updatecheck::start(http, address, Version::program(), [&](const updatecheck::Outcome &ended) {
            outcome = ended;
            QCoreApplication::quit();
        });
    QCoreApplication::exec();

    print(outcome.status);
    if (!outcome.openAddress.isEmpty())
        print(outcome.openAddress);
    return 0;
}

} // namespace cli
