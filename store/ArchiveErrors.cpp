/*
 * Composes the Italian text of each archive failure while the exception is being constructed and
 * hands it to FileError, so the class tells callers the reason and the base carries the message.
 * Cases that lack the usual details go through static functions that pass a finished text to a
 * private constructor. ArchiveNotWritable also classifies errno values, so a caller can decide
 * whether that class fits before building one.
 */
#include "store/ArchiveErrors.h"

#include <QDir>

#include <cerrno>
#include <cstring>

namespace {

// Starts with a colon and ends with the full stop, so the text before it must end without
// punctuation.
const QString kNothingWritten = QStringLiteral(": nulla è stato scritto.");

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Takes the errno value as an argument, so calls made since the failure cannot change it; the C
// string is in the locale's encoding and is copied at once.
QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString describeProcess(const HostProcess &process)
{
    return QStringLiteral("processo %1 su %2").arg(process.pid).arg(process.host);
}

ArchiveBusy::ArchiveBusy(const QString &message)
    : FileError(message)
{
}

// `writing` belongs to the program refused and picks the ending; `holder.writing` belongs to the
// other one and picks the verb. A reader refused by a writer with pid 412 on "studio" is told
// "modificando (processo 412 su studio)" and that nothing was read or written. The three texts go
// into one arg call, so a percent sign in a host name is not taken for a marker.
ArchiveBusy::ArchiveBusy(bool writing, const ArchiveUser &holder)
    : FileError(QStringLiteral("L'archivio è occupato da un altro programma che lo sta %1 (%2). Riprova tra qualche "
                               "istante%3")
                    .arg(holder.writing ? QStringLiteral("modificando") : QStringLiteral("leggendo"),
                         holder.process ? describeProcess(*holder.process)
                                        : QStringLiteral("un'altra finestra di Verlindo o verlindo-cli"),
                         writing ? kNothingWritten : QStringLiteral(": nulla è stato letto né scritto.")))
{
}

ArchiveBusy ArchiveBusy::changingAllTheTime()
{
    return ArchiveBusy(QStringLiteral("L'archivio è stato modificato da altri programmi più volte mentre lo si "
                                      "leggeva. Riprova tra qualche istante: nulla è stato letto né scritto."));
}

LockFileUnusable::LockFileUnusable(const QString &message)
    : FileError(message)
{
}

// The base needs its text before the constructor body runs, so a lambda called on the spot chooses
// it.
LockFileUnusable::LockFileUnusable(LockOpening::Problem problem, int error, const QString &lockFile)
    : FileError([&] {
        const QString file = native(lockFile);
        switch (problem) {
        case LockOpening::Problem::NotRegular:
            return QStringLiteral("Al posto del file di blocco dell'archivio %1 c'è qualcosa che non è un file (una "
                                  "cartella, una FIFO, un dispositivo): Verlindo non lo usa. Toglilo e riprova")
                       .arg(file)
                + kNothingWritten;
        case LockOpening::Problem::Link:
            return QStringLiteral("Il file di blocco dell'archivio %1 è un collegamento simbolico, che Verlindo non "
                                  "segue. Toglilo e riprova")
                       .arg(file)
                + kNothingWritten;
        case LockOpening::Problem::Denied:
            return QStringLiteral("Il file di blocco dell'archivio %1 è di un altro utente, che non permette di "
                                  "aprirlo. Chiedigli di renderlo leggibile e scrivibile da tutti (chmod 666), o "
                                  "toglilo quando nessun programma usa l'archivio")
                       .arg(file)
                + kNothingWritten;
        // Only this branch uses `error`; the cases above explain themselves without the system's
        // text.
        default:
            return QStringLiteral("Impossibile aprire il file di blocco dell'archivio %1 (%2)")
                       .arg(file, systemError(error))
                + kNothingWritten;
        }
    }())
{
}

LockFileUnusable LockFileUnusable::withoutLocks(const QString &lockFile)
{
    return LockFileUnusable(
        QStringLiteral("Il file system dove sta l'archivio non permette di bloccare i file (%1), e senza blocco due "
                       "programmi potrebbero modificarlo insieme. Sposta l'archivio su un disco di questo computer, o "
                       "attiva i blocchi della condivisione di rete")
            .arg(native(lockFile))
        + kNothingWritten);
}

// Any code outside the three for lack of room gets the read-only text, even one that says()
// rejects, so test with says() first. EDQUOT reports a full disk, EROFS a read-only one.
ArchiveNotWritable::ArchiveNotWritable(const QString &root, int error)
    : FileError(error == ENOSPC || error == EDQUOT || error == EFBIG
                    ? QStringLiteral("Non c'è più spazio sul disco dell'archivio %1").arg(native(root)) + kNothingWritten
                    : QStringLiteral("L'archivio %1 si può leggere ma non modificare: è su un disco o una condivisione "
                                     "di sola lettura, o non hai il permesso di scrivere nella sua cartella")
                              .arg(native(root))
                          + kNothingWritten)
{
}

// A new code for lack of room must also join the constructor's test, or it would be reported as a
// read-only archive. Other codes, such as EIO, give false.
bool ArchiveNotWritable::says(int error)
{
    return error == EROFS || error == EACCES || error == EPERM || error == ENOSPC || error == EDQUOT || error == EFBIG
        || error == ENOSYS || error == EOPNOTSUPP; // a file system that makes no files (a disc image)
}

ArchiveChangedMeanwhile::ArchiveChangedMeanwhile()
    : FileError(QStringLiteral("L'archivio è stato modificato da un programma di un altro computer mentre lo si "
                               "leggeva, e ciò che è stato letto potrebbe essere in parte vecchio e in parte nuovo. "
                               "Ripeti il comando: nulla è stato scritto."))
{
}

// `reason` is set before a full stop, so it should be a phrase without one. Path and reason are
// filled in together, so a "%2" inside the path stays as it is.
JournalRefused::JournalRefused(const QString &journal, const QString &reason)
    : FileError(QStringLiteral("Il giornale delle modifiche %1 non è valido: %2. Verlindo lo lascia dov'è e non tocca "
                               "l'archivio; quando nessun programma lo usa, controlla i file e togli il giornale a "
                               "mano")
                    .arg(native(journal), reason)
                + kNothingWritten)
{
}

// `why` lands inside parentheses in mid-sentence, so it too should be a bare phrase.
ArchiveHalfChanged::ArchiveHalfChanged(const QString &journal, const QString &why)
    : FileError(QStringLiteral("Nell'archivio c'è una modifica rimasta a metà (%1), che si può completare o annullare "
                               "solo potendo scrivere nella sua cartella (%2). Finché non lo fa un programma che può "
                               "scriverci, l'archivio non si legge")
                    .arg(native(journal), why)
                + kNothingWritten)
{
}
