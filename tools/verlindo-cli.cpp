// verlindo-cli: the program without windows. Every command that reads or
// changes the archive has a subcommand calling the same logic as its window.

#include "store/FileError.h"
#include "tools/cli/Commands.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

struct Command {
    const char *name;
    const char *usage;
    int (*run)(cli::Arguments);
};

const Command kCommands[] = {
    {"search", "search [--all] CARTELLA_ARCHIVIO TESTO", cli::searchCommand},
    {"import", "import playlist CARTELLA_ARCHIVIO FILE [TITOLO]\n"
               "     verlindo-cli import cd CARTELLA_ARCHIVIO DRIVE TITOLO [--exclude]\n"
               "     verlindo-cli import folder CARTELLA_ARCHIVIO CARTELLA TITOLO [--recurse] [--exclude] [--auto]",
     cli::importCommand},
    {"check-update", "check-update [--server URL]", cli::checkUpdateCommand},
    {"add", "add CARTELLA_ARCHIVIO CANZONE TITOLO", cli::addCommand},
    {"stats", "stats CARTELLA_ARCHIVIO", cli::statsCommand},
    {"list", "list CARTELLA_ARCHIVIO", cli::listCommand},
    {"delete", "delete CARTELLA_ARCHIVIO Playlist|CD|[cartella] NUMERO", cli::deleteCommand},
    {"retitle", "retitle CARTELLA_ARCHIVIO Playlist|CD|[cartella] NUMERO TITOLO [--include|--exclude]",
     cli::retitleCommand},
};

int usage(const Command *only = nullptr)
{
    for (const Command &command : kCommands) {
        if (!only || only == &command)
            std::fprintf(stderr, "Uso: verlindo-cli %s\n", command.usage);
    }
    return 2;
}

void printError(const QString &message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// Ends the process once all is written, without tearing down the libraries'
// statics: a search at 10,000 songs is over in a few milliseconds, and the
// teardown (code paged in and bound only for it) took half a millisecond
// more. Nothing a command leaves behind needs it. A build with the address
// sanitizer ends as usual, so that its leak check still runs.
[[noreturn]] void endProcess(int status)
{
    cli::flush();
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    std::exit(status);
#else
    std::_Exit(status);
#endif
}

} // namespace

int main(int argc, char **argv)
{
    // No application object: a search is over in a few milliseconds; the
    // update check makes the event loop it needs itself.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (args.isEmpty())
        return usage();
    const QString name = args.takeFirst();
    const Command *command = nullptr;
    for (const Command &c : kCommands) {
        if (name == QLatin1String(c.name))
            command = &c;
    }
    if (!command)
        return usage();
    int status = 0;
    try {
        status = command->run(cli::Arguments(args));
    } catch (const cli::UsageError &) {
        cli::flush();
        return usage(command);
    } catch (const cli::NoArchive &e) {
        cli::flush();
        printError(e.folder + QStringLiteral(": nessun archivio Verlindo qui (manca config.ini)"));
        return 2;
    } catch (const cli::CommandFailed &e) {
        cli::flush();
        printError(e.message);
        return 1;
    } catch (const FileError &e) {
        cli::flush();
        printError(e.message());
        return 1;
    }
    endProcess(status);
}
