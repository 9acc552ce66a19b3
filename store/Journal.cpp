#include "store/Journal.h"

#include "platform/Termination.h"
#include "store/ArchiveErrors.h"
#include "store/ArchivePaths.h"
#include "store/FileError.h"

#include <QList>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <variant>

namespace journal {

namespace {

const QByteArray kHeader1 = QByteArrayLiteral("Verlindo journal 1");
const QByteArray kHeader2 = QByteArrayLiteral("Verlindo journal 2");
const QByteArray kEnd = QByteArrayLiteral("end");

QString folderOf(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')));
}

// ---- The journal's text: who makes the change, whether the folders keep
// the order of their renames, then one step a line, paths relative to the
// archive's folder, percent-encoded.

bool needsNoEncoding(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '/' || u == '.'
        || u == '_' || u == '-';
}

QByteArray encodePath(const QString &root, const QString &path)
{
    const QStringView relative = QStringView(path).mid(root.size());
    // The archive's own names ("data/cdfile_12.dat") go as they are: a
    // delete of thousands of collections writes thousands of them.
    if (std::all_of(relative.begin(), relative.end(), needsNoEncoding))
        return relative.toLatin1();
    return QUrl::toPercentEncoding(relative.toString(), "/");
}

QByteArray encodeMaker(const HostProcess &maker)
{
    return "maker " + QUrl::toPercentEncoding(maker.host) + ' ' + QUrl::toPercentEncoding(maker.machine) + ' '
        + QUrl::toPercentEncoding(maker.boot) + ' ' + QByteArray::number(maker.pid) + ' '
        + QByteArray::number(maker.started);
}

std::optional<HostProcess> decodeMaker(const QByteArray &line)
{
    const QList<QByteArray> words = line.split(' ');
    if (words.size() != 6 || words[0] != "maker")
        return std::nullopt;
    HostProcess maker;
    bool pid = false;
    bool started = false;
    maker.host = QUrl::fromPercentEncoding(words[1]);
    maker.machine = QUrl::fromPercentEncoding(words[2]);
    maker.boot = QUrl::fromPercentEncoding(words[3]);
    maker.pid = words[4].toLongLong(&pid);
    maker.started = words[5].toULongLong(&started);
    return pid && started ? std::optional<HostProcess>(maker) : std::nullopt;
}

QByteArray format(const Files &names, const std::vector<Step> &steps)
{
    QByteArray text = kHeader2 + '\n' + encodeMaker(names.maker) + '\n'
        + (names.reordering ? QByteArrayLiteral("order free\n") : QByteArrayLiteral("order kept\n"));
    text.reserve(qsizetype(steps.size()) * 64);
    for (const Step &step : steps) {
        switch (step.kind) {
        case Step::Kind::Put:
            text += "put " + QByteArray(step.existed ? "1 " : "0 ") + encodePath(names.root, step.path);
            break;
        case Step::Kind::Remove:
            text += "remove " + encodePath(names.root, step.path);
            break;
        case Step::Kind::Move:
            text += "move " + encodePath(names.root, step.path) + ' ' + encodePath(names.root, step.to);
            break;
        }
        text += '\n';
    }
    return text + kEnd + '\n';
}

// What a journal's text gave.
struct Parsed {
    std::vector<Step> steps;
    std::optional<HostProcess> maker; // a first version's journal names none
    bool reordering = false;
};
struct Cut {}; // cut while it was written, before anything else began
struct Refused {
    QString reason;
};
using Reading = std::variant<Parsed, Cut, Refused>;

// One step's line, its paths checked to be the archive's own.
std::variant<Step, Refused> parseStep(const QString &root, const QByteArray &line)
{
    const QList<QByteArray> words = line.split(' ');
    std::optional<QString> bad;
    const auto path = [&](const QByteArray &text) {
        const QString relative = QUrl::fromPercentEncoding(text);
        if (!ArchivePaths::isArchiveFile(relative) && !bad)
            bad = relative;
        return root + relative;
    };
    Step step;
    if (words.size() == 3 && words[0] == "put" && (words[1] == "0" || words[1] == "1")) {
        step.kind = Step::Kind::Put;
        step.existed = words[1] == "1";
        step.path = path(words[2]);
    } else if (words.size() == 2 && words[0] == "remove") {
        step.kind = Step::Kind::Remove;
        step.path = path(words[1]);
    } else if (words.size() == 3 && words[0] == "move") {
        step.kind = Step::Kind::Move;
        step.path = path(words[1]);
        step.to = path(words[2]);
    } else {
        return Refused{QStringLiteral("la riga \"%1\" non è un passo").arg(QString::fromUtf8(line.left(200)))};
    }
    if (bad)
        return Refused{QStringLiteral("nomina un file che non è dell'archivio (%1)").arg(bad->left(200))};
    return step;
}

Reading parse(const QString &root, const QByteArray &text)
{
    const QList<QByteArray> lines = text.split('\n');
    const QByteArray &header = lines.first();
    if (header != kHeader1 && header != kHeader2) {
        // A header cut short, or nothing: a journal whose writing stopped there.
        if (lines.size() == 1 && (kHeader2.startsWith(header) || kHeader1.startsWith(header)))
            return Cut{};
        return Refused{QStringLiteral("non è un giornale di Verlindo")};
    }
    // Without its last line it was cut while it was written, before
    // anything else began: its steps are never acted on.
    if (lines.size() < 3 || lines[lines.size() - 2] != kEnd || !lines.last().isEmpty())
        return Cut{};
    Parsed parsed;
    qsizetype first = 1;
    if (header == kHeader2) {
        if (lines.size() < 5)
            return Refused{QStringLiteral("è danneggiato")};
        parsed.maker = decodeMaker(lines[1]);
        if (!parsed.maker || (lines[2] != "order kept" && lines[2] != "order free"))
            return Refused{QStringLiteral("è danneggiato")};
        parsed.reordering = lines[2] == "order free";
        first = 3;
    }
    for (qsizetype i = first; i < lines.size() - 2; ++i) {
        std::variant<Step, Refused> step = parseStep(root, lines[i]);
        if (const Refused *refused = std::get_if<Refused>(&step))
            return *refused;
        parsed.steps.push_back(std::get<Step>(std::move(step)));
    }
    if (std::optional<QString> why = refusal(root, parsed.steps))
        return Refused{*why};
    return parsed;
}

// ---- Renames planned, checked on what is there, then made ----

// The renames and removals a recovery makes, checked all together before the
// first is made: each finds its file, and a rename that may not replace
// finds its name free, counting those made before it.
class Plan {
public:
    explicit Plan(const IHostFiles &files)
        : files_(files)
    {
    }

    void rename(const QString &from, const QString &to) { ops_.push_back({Op::Rename, from, to}); }
    void replace(const QString &from, const QString &to) { ops_.push_back({Op::Replace, from, to}); }
    void remove(const QString &path) { ops_.push_back({Op::Remove, path, QString()}); }

    // The first file that is not where the plan needs it; nothing when all are.
    std::optional<QString> misfit() const
    {
        QHash<QString, bool> there;
        const auto present = [&](const QString &path) {
            const auto known = there.constFind(path);
            return known != there.cend() ? *known : files_.exists(path);
        };
        for (const Op &op : ops_) {
            if (!present(op.from))
                return op.from;
            if (op.kind == Op::Rename && present(op.to))
                return op.to;
            there.insert(op.from, false);
            if (op.kind != Op::Remove)
                there.insert(op.to, true);
        }
        return std::nullopt;
    }

    // Makes it; the files that could not be put where they belong.
    QStringList make(IHostFiles &files) const
    {
        QStringList stranded;
        for (const Op &op : ops_) {
            const bool made = op.kind == Op::Rename ? files.rename(op.from, op.to)
                : op.kind == Op::Replace            ? files.replace(op.from, op.to)
                                                    : files.remove(op.from);
            if (!made)
                stranded.append(op.from);
        }
        return stranded;
    }

private:
    struct Op {
        enum Kind { Rename, Replace, Remove } kind;
        QString from;
        QString to;
    };
    const IHostFiles &files_;
    std::vector<Op> ops_;
};

// ---- The folders a change touches ----

QStringList foldersOf(const std::vector<Step> &steps)
{
    QStringList folders;
    for (const Step &step : steps) {
        for (const QString &path : {step.path, step.to}) {
            if (!path.isEmpty() && !folders.contains(folderOf(path)))
                folders.append(folderOf(path));
        }
    }
    return folders;
}

bool flushFolders(IHostFiles &files, const QStringList &folders)
{
    return files.flush({}, std::span<const QString>(folders.cbegin(), folders.cend()));
}

bool flushRoot(IHostFiles &files, const Files &names)
{
    const QString root = folderOf(names.journal);
    return files.flush({}, {&root, 1});
}

// Removes a file; true when it is gone, or was never there.
bool clear(IHostFiles &files, const QString &path)
{
    return !files.exists(path) || files.remove(path);
}

// Every name a step keeps beside its file while the change is made: a moved
// file is parked only where renames may reach the disk in any order.
QStringList besideNames(const Step &step, bool parking = true)
{
    switch (step.kind) {
    case Step::Kind::Put:
        return step.existed ? QStringList{stagingName(step.path), asideName(step.path)}
                            : QStringList{stagingName(step.path)};
    case Step::Kind::Remove:
        return {asideName(step.path)};
    case Step::Kind::Move:
        return parking ? QStringList{parkingName(step.path)} : QStringList{};
    }
    return {};
}

bool clearBeside(IHostFiles &files, const std::vector<Step> &steps, bool parking)
{
    bool cleared = true;
    for (const Step &step : steps) {
        for (const QString &name : besideNames(step, parking))
            cleared = clear(files, name) && cleared;
    }
    return cleared;
}

bool removeStaged(IHostFiles &files, const std::vector<Step> &steps)
{
    bool cleared = true;
    for (const Step &step : steps) {
        if (step.kind == Step::Kind::Put)
            cleared = clear(files, stagingName(step.path)) && cleared;
    }
    return cleared;
}

// A change whose files are all in place, and on the disk: the journal marked
// done (and that on the disk, where what comes after could reach it first),
// then what was kept aside goes, then the journal. Whatever of it does not
// happen is left for the next program that holds the archive.
void finish(IHostFiles &files, const Files &names, const QString &current, const std::vector<Step> &steps)
{
    if (current != names.finished
        && (!files.replace(current, names.finished) || (!names.oneOrderedDisk && !flushRoot(files, names))))
        return;
    // The journal goes last: on a disk that keeps the order of its changes,
    // it cannot be gone while what was set aside is still there.
    if (clearBeside(files, steps, names.reordering) && (names.oneOrderedDisk || flushFolders(files, foldersOf(steps))))
        files.remove(names.finished);
}

// ---- A change in folders that keep the order of their renames: each step
// made whole in turn (an old file aside, the new one in its place, a moved
// file to its new name), so that a crash leaves the steps up to one made.

std::optional<QString> makeInOrder(IHostFiles &files, const Step &step)
{
    switch (step.kind) {
    case Step::Kind::Put:
        if (step.existed && !files.rename(step.path, asideName(step.path)))
            return cannotCreateMessage(step.path);
        if (!files.rename(stagingName(step.path), step.path))
            return cannotCreateMessage(step.path);
        return std::nullopt;
    case Step::Kind::Remove:
        if (!files.rename(step.path, asideName(step.path)))
            return cannotRenameMessage(step.path, asideName(step.path));
        return std::nullopt;
    case Step::Kind::Move:
        if (!files.rename(step.path, step.to))
            return cannotRenameMessage(step.path, step.to);
        return std::nullopt;
    }
    return std::nullopt;
}

// Whether a step is made, seen from the files alone. Steps are made in
// order, and what a made step leaves is never touched by a later one, so the
// first step this finds not made is where the change stopped.
bool isMadeInOrder(const IHostFiles &files, const Step &step)
{
    switch (step.kind) {
    case Step::Kind::Put:
        return files.exists(step.path) && !files.exists(stagingName(step.path))
            && (!step.existed || files.exists(asideName(step.path)));
    case Step::Kind::Remove:
        return files.exists(asideName(step.path));
    case Step::Kind::Move:
        return files.exists(step.to);
    }
    return false;
}

// Takes back, newest first, the steps before `stopped` and the part made of
// step `stopped` itself (a put whose old file went aside, its new one not
// yet in place).
void planTakeBackInOrder(const IHostFiles &files, const std::vector<Step> &steps, std::size_t stopped, Plan &plan)
{
    if (stopped < steps.size()) {
        const Step &step = steps[stopped];
        if (step.kind == Step::Kind::Put && step.existed && !files.exists(step.path)
            && files.exists(asideName(step.path)))
            plan.rename(asideName(step.path), step.path);
    }
    for (std::size_t i = stopped; i-- > 0;) {
        const Step &step = steps[i];
        switch (step.kind) {
        case Step::Kind::Put:
            if (step.existed)
                plan.replace(asideName(step.path), step.path);
            else
                plan.remove(step.path);
            break;
        case Step::Kind::Remove:
            plan.rename(asideName(step.path), step.path);
            break;
        case Step::Kind::Move:
            plan.rename(step.to, step.path);
            break;
        }
    }
}

// ---- A change in folders that may put renames on the disk in any order:
// two rounds, each on the disk before the next, no name taken in a round
// that another rename of that round leaves.

// The first round: the way cleared. Each rename leaves a name and takes a
// new one of its own.
std::optional<QString> clearWay(IHostFiles &files, const Step &step)
{
    switch (step.kind) {
    case Step::Kind::Put:
        if (step.existed && !files.rename(step.path, asideName(step.path)))
            return cannotCreateMessage(step.path);
        return std::nullopt;
    case Step::Kind::Remove:
        if (!files.rename(step.path, asideName(step.path)))
            return cannotRenameMessage(step.path, asideName(step.path));
        return std::nullopt;
    case Step::Kind::Move:
        if (!files.rename(step.path, parkingName(step.path)))
            return cannotRenameMessage(step.path, step.to);
        return std::nullopt;
    }
    return std::nullopt;
}

// The second round: each new or moved file takes a name the first round
// left, or one that was free.
std::optional<QString> putInPlace(IHostFiles &files, const Step &step)
{
    switch (step.kind) {
    case Step::Kind::Put:
        if (!files.rename(stagingName(step.path), step.path))
            return cannotCreateMessage(step.path);
        return std::nullopt;
    case Step::Kind::Remove:
        return std::nullopt;
    case Step::Kind::Move:
        if (!files.rename(parkingName(step.path), step.to))
            return cannotRenameMessage(step.path, step.to);
        return std::nullopt;
    }
    return std::nullopt;
}

// Takes back the first round where it stands, step by step as the files
// show it: whatever went aside or was parked goes back.
void planClearWayBack(const IHostFiles &files, const std::vector<Step> &steps, Plan &plan)
{
    for (const Step &step : steps) {
        const QString kept = step.kind == Step::Kind::Move ? parkingName(step.path) : asideName(step.path);
        const bool wentAside = step.kind != Step::Kind::Put || step.existed;
        if (wentAside && files.exists(kept))
            plan.rename(kept, step.path);
    }
}

// Takes back the second round where it stands: each new file back to its
// staging name, each moved file back to its parking place.
void planPutInPlaceBack(const IHostFiles &files, const std::vector<Step> &steps, Plan &plan)
{
    for (const Step &step : steps) {
        if (step.kind == Step::Kind::Put && !files.exists(stagingName(step.path)))
            plan.rename(step.path, stagingName(step.path));
        else if (step.kind == Step::Kind::Move && !files.exists(parkingName(step.path)))
            plan.rename(step.to, parkingName(step.path));
    }
}

// Finishes the second round where it stands.
void planPutInPlace(const IHostFiles &files, const std::vector<Step> &steps, Plan &plan)
{
    for (const Step &step : steps) {
        if (step.kind == Step::Kind::Put && files.exists(stagingName(step.path)))
            plan.rename(stagingName(step.path), step.path);
        else if (step.kind == Step::Kind::Move && files.exists(parkingName(step.path)))
            plan.rename(parkingName(step.path), step.to);
    }
}

// The first file a done change should have in place and has not.
std::optional<QString> missingWhenDone(const IHostFiles &files, const std::vector<Step> &steps)
{
    for (const Step &step : steps) {
        if (step.kind == Step::Kind::Put
            && (!files.exists(step.path) || files.exists(stagingName(step.path))))
            return step.path;
        if (step.kind == Step::Kind::Move && (!files.exists(step.to) || files.exists(parkingName(step.path))))
            return step.to;
    }
    return std::nullopt;
}

// ---- Running a change ----

[[noreturn]] void failWith(QString message, const QStringList &stranded)
{
    if (!stranded.isEmpty())
        message += QStringLiteral(" (not moved back: %1)").arg(stranded.join(QStringLiteral(", ")));
    throw FileError(message);
}

// Takes back what this process made of the change, newest first, then its
// staged files and the journal, and raises the error.
[[noreturn]] void takeBackAndFail(IHostFiles &files, const std::vector<Step> &steps, const Plan &plan,
                                  const QString &journal, const QString &message)
{
    QStringList stranded = plan.make(files);
    if (stranded.isEmpty()) {
        flushFolders(files, foldersOf(steps));
        removeStaged(files, steps);
        files.remove(journal);
    }
    failWith(message, stranded);
}

void putAlone(IHostFiles &files, Step &step)
{
    const QString staged = stagingName(step.path);
    const QString folder = folderOf(step.path);
    if (!files.write(staged, step.pieces) || !files.flush({&staged, 1}, {}) || !files.replace(staged, step.path)) {
        files.remove(staged);
        throw FileError(cannotCreateMessage(step.path));
    }
    // Its old file is gone already: a folder that cannot be flushed is a
    // disk that fails, and the file is in place as far as anyone can see.
    files.flush({}, {&folder, 1});
}

bool stillHeld(const Files &names)
{
    return !names.stillHeld || names.stillHeld();
}

QString lostHoldMessage(const Files &names)
{
    return QStringLiteral("L'archivio %1 è stato preso da un altro programma mentre lo si modificava")
               .arg(names.root)
        + QStringLiteral(": nulla è stato scritto.");
}

void runInOrder(IHostFiles &files, const Files &names, const std::vector<Step> &steps)
{
    const auto fail = [&](std::size_t made, const QString &message) {
        Plan back(files);
        planTakeBackInOrder(files, steps, made, back);
        takeBackAndFail(files, steps, back, names.journal, message);
    };
    if (!stillHeld(names))
        fail(0, lostHoldMessage(names));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (const std::optional<QString> failure = makeInOrder(files, steps[i]))
            fail(i, *failure);
    }
    // Every step on the disk before the change is done: on one disk that
    // keeps the order of its changes, a flush of the journal's folder puts
    // them all there.
    const bool onDisk = names.oneOrderedDisk ? flushRoot(files, names) : flushFolders(files, foldersOf(steps));
    if (!onDisk)
        fail(steps.size(), cannotCreateMessage(steps.back().path));
    finish(files, names, names.journal, steps);
}

void runInRounds(IHostFiles &files, const Files &names, const std::vector<Step> &steps)
{
    const QStringList folders = foldersOf(steps);
    const auto failFirst = [&](const QString &message) {
        Plan back(files);
        planClearWayBack(files, steps, back);
        takeBackAndFail(files, steps, back, names.journal, message);
    };
    if (!stillHeld(names))
        failFirst(lostHoldMessage(names));
    for (const Step &step : steps) {
        if (const std::optional<QString> failure = clearWay(files, step))
            failFirst(*failure);
    }
    if (!flushFolders(files, folders) || !files.replace(names.journal, names.ready) || !flushRoot(files, names)) {
        if (files.exists(names.ready))
            files.replace(names.ready, names.journal);
        failFirst(cannotCreateMessage(names.journal));
    }
    const auto failSecond = [&](const QString &message) {
        // The second round taken back and on the disk before the journal
        // says the first is to be taken back too.
        Plan back(files);
        planPutInPlaceBack(files, steps, back);
        const QStringList stranded = back.make(files);
        if (!stranded.isEmpty() || !flushFolders(files, folders) || !files.replace(names.ready, names.journal)
            || !flushRoot(files, names))
            failWith(message, stranded);
        failFirst(message);
    };
    if (!stillHeld(names))
        failSecond(lostHoldMessage(names));
    for (const Step &step : steps) {
        if (const std::optional<QString> failure = putInPlace(files, step))
            failSecond(*failure);
    }
    if (!flushFolders(files, folders))
        failSecond(cannotCreateMessage(steps.back().path));
    finish(files, names, names.ready, steps);
}

std::vector<Step> readSteps(IHostFiles &files, const Files &names, const QString &path, Parsed &parsed, bool &cut)
{
    if (files.fileSize(path) > kLargestJournal)
        throw JournalRefused(path, QStringLiteral("è troppo grande (%1 byte)").arg(files.fileSize(path)));
    const std::optional<QByteArray> text = readWhole(files, path);
    if (!text)
        throwCannotOpen(path);
    Reading reading = parse(names.root, *text);
    if (const Refused *refused = std::get_if<Refused>(&reading))
        throw JournalRefused(path, refused->reason);
    cut = std::holds_alternative<Cut>(reading);
    if (cut)
        return {};
    parsed = std::get<Parsed>(std::move(reading));
    return parsed.steps;
}

void makeOrRefuse(IHostFiles &files, const QString &journal, const Plan &plan)
{
    if (const std::optional<QString> misfit = plan.misfit())
        throw JournalRefused(journal, QStringLiteral("i file dell'archivio non corrispondono ai suoi passi (%1)")
                                          .arg(*misfit));
    const QStringList stranded = plan.make(files);
    if (!stranded.isEmpty())
        throw FileError(cannotOpenMessage(journal)
                        + QStringLiteral(" (an interrupted change could not be taken back: %1)")
                              .arg(stranded.join(QStringLiteral(", "))));
}

} // namespace

QString stagingName(const QString &path)
{
    return path + QStringLiteral(".verlindo-new");
}

QString asideName(const QString &path)
{
    return path + QStringLiteral(".verlindo-old");
}

QString parkingName(const QString &path)
{
    return path + QStringLiteral(".verlindo-moving");
}

std::optional<QString> refusal(const QString &root, const std::vector<Step> &steps)
{
    // Each step's names: what it takes, what it leaves, what it keeps
    // beside. A name in two steps' hands would be put back, or cleared, by
    // the wrong one.
    QSet<QString> taken;
    QSet<QString> left;
    QSet<QString> beside;
    for (const Step &step : steps) {
        for (const QString &path : {step.path, step.to}) {
            if (!path.isEmpty() && (!path.startsWith(root) || !ArchivePaths::isArchiveFile(path.mid(root.size()))))
                return QStringLiteral("nomina un file che non è dell'archivio (%1)").arg(path);
        }
        const QString takes = step.kind == Step::Kind::Move ? step.to
            : step.kind == Step::Kind::Put                  ? step.path
                                                            : QString();
        const QString leaves = step.kind == Step::Kind::Put ? QString() : step.path;
        std::optional<QString> twice;
        if (!takes.isEmpty() && taken.contains(takes))
            twice = takes;
        if (!leaves.isEmpty() && left.contains(leaves))
            twice = leaves;
        for (const QString &name : besideNames(step)) {
            if (beside.contains(name))
                twice = step.path;
            beside.insert(name);
        }
        if (twice)
            return QStringLiteral("nomina due volte il file %1").arg(*twice);
        if (!takes.isEmpty())
            taken.insert(takes);
        if (!leaves.isEmpty())
            left.insert(leaves);
    }
    return std::nullopt;
}

void run(IHostFiles &files, const Files &names, std::vector<Step> &steps)
{
    if (steps.empty())
        return;
    const DeferTermination finishFirst;
    if (steps.size() == 1 && steps.front().kind == Step::Kind::Put) {
        putAlone(files, steps.front());
        return;
    }
    if (const std::optional<QString> why = refusal(names.root, steps))
        throw std::logic_error(why->toStdString());
    // Names a crash of an earlier change may have left about.
    clearBeside(files, steps, names.reordering);

    // The journal first: a crash while it is written leaves one without its
    // last line, which the next program drops, nothing else having begun.
    const QByteArray text = format(names, steps);
    const QByteArrayView textView(text);
    if (!files.write(names.journal, {&textView, 1})) {
        files.remove(names.journal);
        throw FileError(cannotCreateMessage(names.journal));
    }
    // Every new file whole, and on the disk with the journal, before the
    // first rename: what needs room is done while nothing has changed.
    QStringList written{names.journal};
    const auto failBefore = [&](const QString &message) {
        removeStaged(files, steps);
        files.remove(names.journal);
        throw FileError(message);
    };
    for (const Step &step : steps) {
        if (step.kind != Step::Kind::Put)
            continue;
        if (!files.write(stagingName(step.path), step.pieces))
            failBefore(cannotCreateMessage(step.path));
        written.append(stagingName(step.path));
    }
    // Their names too, where the renames may reach the disk before them.
    QStringList folders;
    if (!names.oneOrderedDisk) {
        folders = foldersOf(steps);
        if (!folders.contains(folderOf(names.journal)))
            folders.append(folderOf(names.journal));
    }
    if (!files.flush(std::span<const QString>(written.cbegin(), written.cend()),
                     std::span<const QString>(folders.cbegin(), folders.cend())))
        failBefore(cannotCreateMessage(names.journal));
    if (names.reordering)
        runInRounds(files, names, steps);
    else
        runInOrder(files, names, steps);
}

bool pending(const IHostFiles &files, const Files &names)
{
    return files.exists(names.journal) || files.exists(names.ready) || files.exists(names.finished);
}

void recover(IHostFiles &files, const Files &names)
{
    const DeferTermination finishFirst;
    QStringList found;
    for (const QString &name : {names.journal, names.ready, names.finished}) {
        if (files.exists(name))
            found.append(name);
    }
    if (found.isEmpty())
        return;
    if (found.size() > 1)
        throw JournalRefused(found.first(), QStringLiteral("accanto c'è un altro giornale (%1)").arg(found[1]));
    const QString journal = found.first();
    Parsed parsed;
    bool cut = false;
    const std::vector<Step> steps = readSteps(files, names, journal, parsed, cut);
    if (cut) {
        if (journal != names.journal)
            throw JournalRefused(journal, QStringLiteral("è troppo corto"));
        files.remove(journal);
        return;
    }
    // Never taken back while its maker, on this machine, is still at it.
    if (parsed.maker && parsed.maker->inBootOf(files.self()) && *parsed.maker != files.self()
        && files.isRunning(*parsed.maker))
        throw ArchiveBusy(true, ArchiveUser{true, parsed.maker});
    const QStringList folders = foldersOf(steps);
    Plan plan(files);
    if (journal == names.finished) {
        if (const std::optional<QString> missing = missingWhenDone(files, steps))
            throw JournalRefused(journal, QStringLiteral("la modifica risulta conclusa, ma manca %1").arg(*missing));
        finish(files, names, journal, steps);
        return;
    }
    if (journal == names.ready) {
        if (!parsed.reordering)
            throw JournalRefused(journal, QStringLiteral("è danneggiato"));
        planPutInPlace(files, steps, plan);
        makeOrRefuse(files, journal, plan);
        if (const std::optional<QString> missing = missingWhenDone(files, steps))
            throw JournalRefused(journal, QStringLiteral("i file dell'archivio non corrispondono ai suoi passi (%1)")
                                              .arg(*missing));
        if (flushFolders(files, folders))
            finish(files, names, journal, steps);
        return;
    }
    if (parsed.reordering) {
        planClearWayBack(files, steps, plan);
    } else {
        std::size_t made = 0;
        while (made < steps.size() && isMadeInOrder(files, steps[made]))
            ++made;
        if (made == steps.size()) {
            if (flushFolders(files, folders))
                finish(files, names, journal, steps);
            return;
        }
        planTakeBackInOrder(files, steps, made, plan);
    }
    makeOrRefuse(files, journal, plan);
    if (flushFolders(files, folders) && removeStaged(files, steps))
        files.remove(journal);
}

} // namespace journal
