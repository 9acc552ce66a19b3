/*
 * Works out which program and arguments open a file for editing. Outside Windows it asks xdg-mime
 * for the default text/plain entry, reads that desktop entry and turns its Exec value into an
 * argument list, and falls back to a list of known editors when any of these steps gives nothing.
 * An Exec value passes through three stages in a fixed order: general escapes, splitting with
 * quotes, then field codes. No program is started here except xdg-mime; the caller gets the
 * command.
 */
#include "platform/TextEditor.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

namespace texteditor {

namespace {

// The general escapes of a desktop entry value: \s \n \t \r \\.
QString unescapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case u's':
            out += u' ';
            break;
        case u'n':
            out += u'\n';
            break;
        case u't':
            out += u'\t';
            break;
        case u'r':
            out += u'\r';
            break;
        default:
            // Covers the doubled backslash, and for an unknown escape keeps the character and
            // drops the backslash.
            out += next;
            break;
        }
    }
    return out;
}

// The Exec value split into words; a quoted word keeps its blanks and takes
// \" \` \$ \\ as the characters themselves. `quoted` tells, word by word,
// whether field codes may stand in it (only unquoted words hold them).
std::optional<QStringList> splitExec(const QString &exec, QList<bool> &quoted)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool inQuotes = false;
    bool wasQuoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            if (c == u'\\' && i + 1 < exec.size()) {
                // Whatever follows the backslash is taken literally, so an escaped quote does not
                // close the word.
                word += exec[++i];
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                word += c;
            }
        } else if (c == u' ' || c == u'\t') {
            if (inWord) {
                words << word;
                quoted << wasQuoted;
                word.clear();
                inWord = wasQuoted = false;
            }
        } else if (c == u'"') {
            // Setting inWord here lets an empty pair of quotes count as an empty word. The quoted
            // mark lasts for the whole word: a"b"c becomes abc, marked as quoted.
            inQuotes = inWord = wasQuoted = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    // An unclosed quote makes the whole value unusable.
    if (inQuotes)
        return std::nullopt;
    if (inWord) {
        words << word;
        quoted << wasQuoted;
    }
    return words;
}

bool isFileCode(QChar code)
{
    return code == u'f' || code == u'F' || code == u'u' || code == u'U';
}

// One unquoted word with its field codes expanded; nothing when the word was
// a field code that stands for nothing here (%i, %c, %k, the deprecated ones).
std::optional<QString> expandWord(const QString &word, const QString &file, bool &fileGiven)
{
    // A word that is nothing but a code is dropped when it has no value, rather than passed on as
    // an empty argument. The file is given once, so a second file code vanishes too.
    if (word.size() == 2 && word[0] == u'%' && word[1] != u'%') {
        if (isFileCode(word[1]) && !fileGiven) {
            fileGiven = true;
            return file;
        }
        return std::nullopt;
    }
    QString out;
    for (qsizetype i = 0; i < word.size(); ++i) {
        // A percent sign at the end of the word has no code after it and stays as it is.
        if (word[i] != u'%' || i + 1 == word.size()) {
            out += word[i];
            continue;
        }
        const QChar code = word[++i];
        if (code == u'%') {
            // Within a longer word an unsupported code disappears but the rest remains: --icon=%i
            // becomes --icon=, and --file=%f receives the file.
            out += u'%';
        } else if (isFileCode(code) && !fileGiven) {
            fileGiven = true;
            out += file;
        }
    }
    return out;
}

} // namespace

std::optional<QStringList> execArguments(const QString &exec, const QString &file)
{
    QList<bool> quoted;
    const std::optional<QStringList> words = splitExec(exec, quoted);
    // The program is a name of its own, never a field code (never the file).
    if (!words || words->isEmpty() || (!quoted[0] && words->first().startsWith(u'%')))
        return std::nullopt;
    QStringList arguments;
    bool fileGiven = false;
    for (qsizetype i = 0; i < words->size(); ++i) {
        // Quoted words go through unchanged, percent signs included.
        if (quoted[i]) {
            arguments << (*words)[i];
        } else if (const std::optional<QString> word = expandWord((*words)[i], file, fileGiven)) {
            arguments << *word;
        }
    }
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return std::nullopt;
    // A command that names no file code still has to open the file, so it goes last: an Exec of
    // gedit gives gedit and the file.
    if (!fileGiven)
        arguments << file;
    return arguments;
}

std::optional<ProgramCommand> desktopEntryCommand(const QString &entryPath, const QString &file)
{
    QFile entry(entryPath);
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QTextStream in(&entry);
    bool inMainGroup = false;
    QString exec;
    QString type;
    bool terminal = false;
    bool hidden = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'[')) {
            // Other groups, such as those for extra actions, may carry their own Exec, which must
            // not replace the main one.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inMainGroup || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // This unescaping comes before the one inside quotes, so a backslash in a quoted argument
        // is written four times in the entry: four become two here, and splitExec makes them one.
        const QString value = unescapeValue(line.mid(equals + 1).trimmed());
        if (key == QLatin1String("Exec"))
            exec = value;
        else if (key == QLatin1String("Type"))
            type = value;
        else if (key == QLatin1String("Terminal"))
            terminal = value == QLatin1String("true");
        else if (key == QLatin1String("Hidden"))
            hidden = value == QLatin1String("true");
    }
    // Judged after the whole entry is read, as the keys may come in any order. An entry that wants
    // a terminal is passed over, since the command returned has no way to say so.
    if (hidden || terminal || type != QLatin1String("Application"))
        return std::nullopt;
    std::optional<QStringList> arguments = execArguments(exec, file);
    if (!arguments)
        return std::nullopt;
    // Taken off first, so that what is left in the list is the arguments alone.
    const QString program = arguments->takeFirst();
    return ProgramCommand{program, *arguments};
}

namespace {

// The desktop entry that xdg-mime names for text/plain, if any.
std::optional<ProgramCommand> desktopDefault(const QString &file)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return std::nullopt;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/plain")});
    // The wait is limited to five seconds; a failed start, a crash or a non-zero exit code also
    // leads to the fallback.
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return std::nullopt;
    const QString id = QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed();
    // The answer must be a bare entry name, to be looked up in the applications folders, and not a
    // path.
    if (id.isEmpty() || id.contains(u'/'))
        return std::nullopt;
    const QString entry = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    return entry.isEmpty() ? std::nullopt : desktopEntryCommand(entry, file);
}

// Graphical plain text editors of the common desktops, in order of preference.
std::optional<ProgramCommand> knownEditor(const QString &file)
{
    static const char *const editors[] = {
        "gnome-text-editor", "gedit",   "kate",    "kwrite", "mousepad", "pluma", "xed",
        "featherpad",        "l3afpad", "leafpad", "geany",
    };
    // The first one found on the search path wins, so the order of the list matters.
    for (const char *name : editors) {
        const QString program = QStandardPaths::findExecutable(QLatin1String(name));
        if (!program.isEmpty())
            return ProgramCommand{program, {file}};
    }
    return std::nullopt;
}

} // namespace

std::optional<ProgramCommand> textEditorCommand(const QString &file)
{
#ifdef Q_OS_WIN
    return ProgramCommand{QStringLiteral("notepad"), {file}};
#else
    if (std::optional<ProgramCommand> command = desktopDefault(file))
        return command;
    return knownEditor(file);
#endif
}

} // namespace texteditor
