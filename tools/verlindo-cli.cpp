// verlindo-cli: the program without windows. Every command that reads or
// changes the archive has a subcommand calling the same logic as its window.

#include "about/Version.h"
#include "store/FileError.h"
#include "tools/cli/Commands.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

// One subcommand: the texts the help functions print and the function main runs. The strings are
// held by pointer, so they have to outlive the table, as the string literals below do. The result
// of run becomes the exit status; failures come out as exceptions that main turns into messages.
struct Command {
    const char *name;
    const char *summary; // its line in the overview
    // Forms are separated by a newline, with none after the last one: printUsage splits there, and
    // a trailing newline would print a form with no command in it.
    const char *usage;   // one form a line, after "verlindo-cli "
    // Printed as it stands, so the text carries its own line breaks, the final one included.
    const char *about;   // what "help COMMAND" says after the usage
    int (*run)(cli::Arguments);
};

// The order here is the order of the overview's lines, and findCommand takes the first row whose
// name matches, so names have to differ. main handles help, --help, -h and --version before it
// searches the table; a row with one of those names would never run. The options inside usage are
// only text: the command functions parse their own, so a new option has to be added in both
// places.
const Command kCommands[] = {
    {"search", "cerca le canzoni il cui percorso contiene un testo",
     "search [--all] [--words] [--accents] [--tags] [--format tsv|csv|m3u8|html] [--drive LETTERA] CARTELLA_ARCHIVIO "
     "TESTO",
     "Carica l'archivio come la finestra principale, cartella ad analisi automatica\n"
     "compresa, e stampa ogni canzone trovata come Tipo, Titolo e Percorso separati\n"
     "da TAB, poi la riga del risultato. Senza --all cerca tra le canzoni che\n"
     "contano nelle statistiche, con --all tra tutte.\n"
     "--words trova le canzoni che hanno ogni parola del testo, in qualsiasi ordine;\n"
     "--accents fa valere le lettere accentate (à è é ì ò ù ç ñ ...) come quelle\n"
     "senza accento, nei due sensi. --tags trova anche le canzoni il cui artista,\n"
     "titolo, album o genere (dai tag salvati) contiene il testo.\n"
     "--format sceglie la forma: tsv (quella sopra), csv (RFC 4180, intestazione\n"
     "Posizione,Titolo,Canzone, senza riga del risultato), m3u8 (una playlist con il\n"
     "percorso di ogni canzone su questa macchina) o html (una pagina da stampare).\n"
     "Per m3u8 le canzoni dei CD prendono il lettore da --drive; senza, sono lasciate\n"
     "fuori e contate sullo standard error.\n",
     cli::searchCommand},
    {"duplicates", "elenca le canzoni presenti più di una volta", "duplicates [--all] CARTELLA_ARCHIVIO",
     "Raggruppa le canzoni con la stessa cartella e lo stesso nome di file (le ultime\n"
     "due parti del percorso, maiuscole e minuscole da A a Z uguali). Per ogni gruppo,\n"
     "nell'ordine della sua prima canzone nell'archivio, stampa dup, la chiave e il\n"
     "numero di canzoni, poi una riga at per canzone con i tre campi di search.\n"
     "L'ultima riga conta gruppi e canzoni. --all come in search.\n",
     cli::duplicatesCommand},
    {"which-disc", "dice se il disco in un lettore è già nell'archivio", "which-disc CARTELLA_ARCHIVIO DRIVE",
     "Legge il disco come \"Importa canzoni da CD dati ...\" e lo confronta con ogni\n"
     "CD dell'archivio. Stampa una riga cd per ogni CD che ha almeno una canzone in\n"
     "comune: numero, titolo, canzoni in comune, solo nel disco, solo nel CD, il più\n"
     "simile per primo; poi una riga che dice se il disco è uno dei CD, gli somiglia\n"
     "o non è nell'archivio.\n",
     cli::whichDiscCommand},
    {"drives", "elenca i lettori CD e le immagini di disco montate", "drives",
     "Una riga per lettore CD, come li elenca la scelta del lettore: la lettera\n"
     "(d:), l'etichetta del volume, la cartella in cui il disco è montato e sì o no\n"
     "secondo che ci sia un disco, separati da TAB. Un lettore vuoto ha etichetta e\n"
     "cartella vuote. Le lettere sono quelle che prendono import cd, which-disc e\n"
     "--drive.\n",
     cli::drivesCommand},
    {"export", "stampa le canzoni di una collezione",
     "export [--format tsv|csv|m3u8|html] [--drive LETTERA] CARTELLA_ARCHIVIO CD|Playlist NUMERO\n"
     "export [--format tsv|csv|m3u8|html] [--drive LETTERA] CARTELLA_ARCHIVIO single|auto",
     "Le canzoni di un CD, di una playlist, delle singole canzoni (single) o della\n"
     "cartella ad analisi automatica (auto, come l'ha trovata l'ultima analisi),\n"
     "nell'ordine del loro elenco, nelle forme di search; tsv e html finiscono con il\n"
     "numero di canzoni.\n",
     cli::exportCommand},
    {"import", "importa una playlist, un CD dati, una cartella o il catalogo di un altro programma",
     "import playlist CARTELLA_ARCHIVIO FILE [TITOLO] [--no-tags]\n"
     "import cd CARTELLA_ARCHIVIO DRIVE TITOLO [--exclude] [--no-tags]\n"
     "import folder CARTELLA_ARCHIVIO CARTELLA TITOLO [--recurse] [--exclude] [--auto] [--no-tags]\n"
     "import catalog CARTELLA_ARCHIVIO csv|whereisit|cdcat|tab FILE [--exclude] [--dry-run] [--again]",
     "Importa come i primi tre pulsanti della finestra principale e stampa la chiave\n"
     "della nuova collezione (pl4, cd12). DRIVE è la lettera del lettore CD: d o d:.\n"
     "--exclude lascia la collezione fuori dalle statistiche, --recurse comprende le\n"
     "sottocartelle, --auto fa della cartella quella ad analisi automatica e stampa\n"
     "[cartella] e la cartella. Il CD, la cartella importata una volta e le canzoni\n"
     "della playlist che sono su questa macchina salvano anche i tag (artista, titolo,\n"
     "album, anno, genere, traccia, durata), letti con TagLib, a meno di --no-tags.\n"
     "catalog importa il catalogo di un altro programma: ogni volume diventa un CD\n"
     "intitolato con il suo nome, con le canzoni e i tag che il file dà. Formati: csv\n"
     "(una tabella con le colonne del volume e del percorso, come l'esportazione di\n"
     "Virtual Volumes View), whereisit (il report XML di WhereIsIt), cdcat (il\n"
     "catalogo di CdCat), tab (righe \"volume TAB percorso\"). Stampa una riga per\n"
     "volume: nome, canzoni, la chiave del nuovo CD o perché è saltato. I volumi già\n"
     "nell'archivio sono saltati, a meno di --again; --dry-run stampa soltanto.\n",
     cli::importCommand},
    {"tags", "stampa i tag delle canzoni di una collezione",
     "tags CARTELLA_ARCHIVIO CD|Playlist NUMERO\n"
     "tags CARTELLA_ARCHIVIO single|auto",
     "Una riga per canzone, nell'ordine del suo elenco: percorso, artista, titolo,\n"
     "album, anno, genere, traccia e durata in secondi, separati da TAB; un campo\n"
     "sconosciuto è vuoto. I tag sono quelli salvati accanto all'archivio.\n",
     cli::tagsCommand},
    {"read-tags", "rilegge i tag delle canzoni di una collezione",
     "read-tags CARTELLA_ARCHIVIO CD|Playlist NUMERO [--drive LETTERA]",
     "Legge di nuovo i tag da dove sono le canzoni (quelle di un CD dal disco nel\n"
     "lettore --drive, o nel primo lettore CD) e li salva accanto all'archivio.\n"
     "Stampa quante canzoni hanno tag su quante. I file che non sono audio sono\n"
     "saltati e contati; un file che blocca il lettore di tag è ricordato accanto\n"
     "all'archivio e non più letto (vedi forget-unreadable). Senza il lettore di\n"
     "tag esce con errore e i tag salvati restano come erano.\n",
     cli::readTagsCommand},
    {"forget-unreadable", "dimentica i file che hanno bloccato il lettore di tag",
     "forget-unreadable CARTELLA_ARCHIVIO",
     "Svuota l'elenco dei file che hanno fatto cadere o bloccato il lettore di tag,\n"
     "così che le prossime letture li provino di nuovo. Stampa quanti erano.\n",
     cli::forgetUnreadableCommand},
    {"add", "aggiunge una singola canzone con il suo titolo", "add CARTELLA_ARCHIVIO CANZONE TITOLO",
     "Come \"Aggiungi singole canzoni ...\": CANZONE è il percorso nella forma\n"
     "dell'archivio (C:\\Musica\\brano.mp3); CANZONE e TITOLO hanno al massimo 255\n"
     "caratteri, come nella finestra. Stampa filelist e il numero di riga della\n"
     "nuova canzone.\n",
     cli::addCommand},
    {"list", "elenca le collezioni importate", "list CARTELLA_ARCHIVIO",
     "Stampa ciò che mostra \"Elenco playlist importate ...\": una riga row per\n"
     "collezione con le sue cinque celle, poi i totali lcd, lpl, lfl, laut e ltot.\n",
     cli::listCommand},
    {"delete", "elimina una collezione",
     "delete CARTELLA_ARCHIVIO Playlist|CD NUMERO\n"
     "delete CARTELLA_ARCHIVIO '[cartella]' '#'",
     "Come \"Elimina ...\" nell'elenco delle playlist importate: le collezioni con un\n"
     "numero più alto scendono di uno. NUMERO è il numero che l'elenco mostra, solo\n"
     "cifre; la cartella ad analisi automatica ha il numero #. Stampa il messaggio\n"
     "della finestra.\n",
     cli::deleteCommand},
    {"retitle", "cambia il titolo di una collezione",
     "retitle CARTELLA_ARCHIVIO Playlist|CD NUMERO TITOLO --include|--exclude\n"
     "retitle CARTELLA_ARCHIVIO '[cartella]' '#' TITOLO",
     "Come \"Modifca ...\" nell'elenco delle playlist importate. Una playlist o un CD\n"
     "vuole --include (conta nelle statistiche) o --exclude (ne resta fuori); la\n"
     "cartella ad analisi automatica conta sempre e non ne vuole nessuno. Stampa\n"
     "\"Titolo modificato.\".\n",
     cli::retitleCommand},
    {"stats", "stampa le statistiche dell'archivio", "stats [--tags] CARTELLA_ARCHIVIO",
     "Stampa ciò che mostra \"Statistiche avanzate ...\": le etichette, le collezioni\n"
     "escluse dalle statistiche, le canzoni per estensione e le fette di ogni\n"
     "grafico. Con --tags: i grafici per genere, per artista (i 20 con più titoli e\n"
     "gli altri insieme) e per decennio, dai tag salvati, e la durata totale.\n",
     cli::statsCommand},
    {"check-update", "controlla se c'è una versione più recente", "check-update [--server URL]",
     "Come \"Controlla ...\" nella finestra delle informazioni: stampa l'esito e,\n"
     "quando c'è una versione più recente, l'indirizzo della pagina da cui\n"
     "scaricarla. Non apre nulla.\n",
     cli::checkUpdateCommand},
};

// Exact, case-sensitive match on the whole name: "Search" or "sea" finds nothing and gives null.
// The pointer is into the static table, so it stays valid while the process runs and is not to be
// freed.
const Command *findCommand(const QString &name)
{
    for (const Command &command : kCommands) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

void overviewLine(std::FILE *to, const char *name, const char *summary)
{
    // The name is padded to 13 characters and followed by one space, so list, with 4, gets 10
    // spaces before its summary. A longer name is not cut: its summary starts further right.
    std::fprintf(to, "  %-13s %s\n", name, summary);
}

// The overview: the usage line and one line per command.
int overview(std::FILE *to, int status)
{
    // The status comes back unchanged so that callers can return this call directly: standard
    // output with 0 when the overview was asked for, standard error with 2 when the command line
    // was wrong.
    std::fputs("Uso: verlindo-cli COMANDO ARGOMENTI...\n", to);
    for (const Command &command : kCommands)
        overviewLine(to, command.name, command.summary);
    // These two have no row in the table, since main answers them itself, so their lines are
    // written by hand.
    overviewLine(to, "help", "spiega un comando: verlindo-cli help COMANDO");
    overviewLine(to, "--version", "stampa la versione del programma");
    return status;
}

// Names the unknown word and then shows the overview, both on standard error, so that a script
// reading standard output gets nothing. The status is 2, as for other wrong command lines.
int unknownCommand(const QString &name)
{
    std::fprintf(stderr, "Comando sconosciuto: \"%s\".\n", name.toLocal8Bit().constData());
    return overview(stderr, 2);
}

// Prints each form of the usage on its own line. The two forms of tags give one line starting with
// "Uso:" and one starting with four spaces, the same width, so that the program names line up.
void printUsage(std::FILE *to, const Command &command)
{
    const char *prefix = "Uso:";
    for (const QByteArray &form : QByteArray(command.usage).split('\n')) {
        std::fprintf(to, "%s verlindo-cli %s\n", prefix, form.constData());
        prefix = "    ";
    }
}

// The answer to a UsageError: the command's forms alone, without its description, on standard
// error. help prints the same forms on standard output with status 0.
int usage(const Command &command)
{
    printUsage(stderr, command);
    return 2;
}

// "help" alone is the overview; "help COMMAND" that command's usage and what it does.
int help(const QStringList &args)
{
    if (args.isEmpty())
        return overview(stdout, 0);
    // One name at most: "help search tags" is a wrong command line and gets the overview with
    // status 2.
    if (args.size() > 1)
        return overview(stderr, 2);
    const Command *command = findCommand(args[0]);
    if (!command)
        return unknownCommand(args[0]);
    printUsage(stdout, *command);
    // The description is passed as an argument and not as the format, so a percent sign in it
    // would print as it is. No newline is added after it.
    std::fprintf(stdout, "\n%s", command->about);
    return 0;
}

int version()
{
    std::fprintf(stdout, "verlindo-cli %s\n", Version::program().text().toUtf8().constData());
    return 0;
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
    // The order matters: cli::flush goes first, so that whatever it passes to the C streams is
    // still covered by the fflush after it.
    cli::flush();
    // With a null argument fflush writes out all open output streams. _Exit need not flush them,
    // so text still in a buffer could be lost without this.
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    std::exit(status);
#else
    std::_Exit(status);
#endif
}

} // namespace

// Picks the command from the first word and turns its outcome into an exit status: the command's
// own when it returns, 1 when the work failed, 2 for a wrong command line or a folder with no
// archive. For "tags DIR CD 3", name becomes tags and the command receives DIR, CD and 3.
int main(int argc, char **argv)
{
    // No application object: a search is over in a few milliseconds; the
    // update check makes the event loop it needs itself.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (args.isEmpty())
        return overview(stderr, 2);
    // Takes the name out of the list, so that args holds only what follows it. takeFirst needs a
    // list that is not empty, which the return above ensures.
    const QString name = args.takeFirst();
    if (name == QLatin1String("help"))
        return help(args);
    if (name == QLatin1String("--help") || name == QLatin1String("-h"))
        return args.isEmpty() ? overview(stdout, 0) : overview(stderr, 2);
    if (name == QLatin1String("--version"))
        return args.isEmpty() ? version() : overview(stderr, 2);
    const Command *command = findCommand(name);
    if (!command)
        return unknownCommand(name);
    int status = 0;
    try {
        status = command->run(cli::Arguments(args));
    } catch (const cli::UsageError &) {
        // In each handler the flush comes before the message, so that rows the command had already
        // printed go out ahead of the error text.
        cli::flush();
        return usage(*command);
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
    // Reached only when run returned; the handlers above return from main and end the usual way.
    // This call does not come back, so main's locals are not destroyed, and anything a command
    // must finish has to be done before it returns.
    endProcess(status);
}
