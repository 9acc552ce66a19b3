#include "store/Journal.h"

#include "platform/HostFiles.h"
#include "platform/Termination.h"
#include "store/FileError.h"

#include <QDir>
#include <QList>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace journal {

namespace {

const QByteArray kHeader = QByteArrayLiteral("Verlindo journal 1");
const QByteArray kEnd = QByteArrayLiteral("end");

// ---- The journal's text: one step a line, paths relative to the archive's
// folder (a file reached through a link may lie outside it), percent-encoded.

bool needsNoEncoding(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '/' || u == '.'
        || u == '_' || u == '-';
}

QByteArray encodePath(const Files &names, const QString &path)
{
    const QStringView relative = path.startsWith(names.root) ? QStringView(path).mid(names.root.size()) : path;
    // The archive's own names ("data/cdfile_12.dat") go as they are: a
    // delete of thousands of collections writes thousands of them.
    if (std::all_of(relative.begin(), relative.end(), needsNoEncoding))
        return relative.toLatin1();
    return QUrl::toPercentEncoding(relative.toString(), "/");
}

QString decodePath(const Files &names, const QByteArray &text)
{
    const QString path = QUrl::fromPercentEncoding(text);
    return QDir::isAbsolutePath(path) ? path : names.root + path;
}

QByteArray format(const Files &names, const std::vector<Step> &steps)
{
    QByteArray text = kHeader + '\n';
    text.reserve(qsizetype(steps.size()) * 64);
    for (const Step &step : steps) {
        switch (step.kind) {
        case Step::Kind::Put:
            text += "put " + QByteArray(step.existed ? "1 " : "0 ") + encodePath(names, step.path);
            break;
        case Step::Kind::Remove:
            text += "remove " + encodePath(names, step.path);
            break;
        case Step::Kind::Move:
            text += "move " + encodePath(names, step.path) + ' ' + encodePath(names, step.to);
            break;
        }
        text += '\n';
    }
    return text + kEnd + '\n';
}

// The steps of a journal; nothing when it is not one the program wrote whole.
std::optional<std::vector<Step>> parse(const Files &names, const QByteArray &text)
{
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 3 || lines.first() != kHeader || lines[lines.size() - 2] != kEnd || !lines.last().isEmpty())
        return std::nullopt;
    std::vector<Step> steps;
    for (qsizetype i = 1; i < lines.size() - 2; ++i) {
        const QList<QByteArray> words = lines[i].split(' ');
        Step step;
        if (words.size() == 3 && words[0] == "put" && (words[1] == "0" || words[1] == "1")) {
            step.kind = Step::Kind::Put;
            step.existed = words[1] == "1";
            step.path = decodePath(names, words[2]);
        } else if (words.size() == 2 && words[0] == "remove") {
            step.kind = Step::Kind::Remove;
            step.path = decodePath(names, words[1]);
        } else if (words.size() == 3 && words[0] == "move") {
            step.kind = Step::Kind::Move;
            step.path = decodePath(names, words[1]);
            step.to = decodePath(names, words[2]);
        } else {
            return std::nullopt;
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

// ---- Steps: made, told from the files, taken back ----

// A step's one or two renames. On failure, the message naming the file.
std::optional<QString> make(IHostFiles &files, const Step &step)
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
        // Nothing is at `to`: the change was planned under the lock.
        if (!files.replace(step.path, step.to))
            return cannotRenameMessage(step.path, step.to);
        return std::nullopt;
    }
    return std::nullopt;
}

// Whether a step is made, seen from the files alone. Steps are made in
// order, and what a made step leaves is never touched by a later one, so the
// first step this finds not made is where the change stopped.
bool isMade(const IHostFiles &files, const Step &step)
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

// Takes back the part of a step that was made when it stopped half-way: a
// put whose old file was moved aside but whose new one did not take its place.
bool takeBackPart(IHostFiles &files, const Step &step)
{
    if (step.kind != Step::Kind::Put || !step.existed || files.exists(step.path))
        return true;
    return !files.exists(asideName(step.path)) || files.rename(asideName(step.path), step.path);
}

bool takeBack(IHostFiles &files, const Step &step)
{
    switch (step.kind) {
    case Step::Kind::Put:
        return step.existed ? files.replace(asideName(step.path), step.path) : files.remove(step.path);
    case Step::Kind::Remove:
        return files.rename(asideName(step.path), step.path);
    case Step::Kind::Move:
        return files.rename(step.to, step.path);
    }
    return false;
}

// Removes a file; true when it is gone, or was never there.
bool clear(IHostFiles &files, const QString &path)
{
    return files.remove(path) || !files.exists(path);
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

bool removeAside(IHostFiles &files, const std::vector<Step> &steps)
{
    bool cleared = true;
    for (const Step &step : steps) {
        if ((step.kind == Step::Kind::Put && step.existed) || step.kind == Step::Kind::Remove)
            cleared = clear(files, asideName(step.path)) && cleared;
    }
    return cleared;
}

// Takes back the steps before `stopped` (made) and the part made of step
// `stopped` itself, newest first, then clears the staged files and the
// journal. The files that could not be put back; the journal stays then.
QStringList takeBackFrom(IHostFiles &files, const Files &names, const std::vector<Step> &steps, std::size_t stopped)
{
    QStringList stranded;
    if (stopped < steps.size() && !takeBackPart(files, steps[stopped]))
        stranded.append(steps[stopped].path);
    for (std::size_t i = stopped; i-- > 0;) {
        if (!takeBack(files, steps[i]))
            stranded.append(steps[i].kind == Step::Kind::Move ? steps[i].to : steps[i].path);
    }
    if (!stranded.isEmpty())
        return stranded;
    removeStaged(files, steps);
    files.remove(names.journal);
    return {};
}

// A change whose steps are all made: only what is left aside goes. The
// journal, renamed first, stays until all of it has gone, so that a change
// cut short then is still known to be whole.
void finish(IHostFiles &files, const Files &names, const std::vector<Step> &steps)
{
    if (files.exists(names.journal) && !files.replace(names.journal, names.finished))
        return;
    if (removeAside(files, steps) && removeStaged(files, steps))
        files.remove(names.finished);
}

void putAlone(IHostFiles &files, Step &step)
{
    const QString staged = stagingName(step.path);
    if (!files.write(staged, step.pieces) || !files.flush({&staged, 1}) || !files.replace(staged, step.path)) {
        files.remove(staged);
        throw FileError(cannotCreateMessage(step.path));
    }
}

[[noreturn]] void fail(IHostFiles &files, const Files &names, const std::vector<Step> &steps, std::size_t stopped,
                       QString message)
{
    const QStringList stranded = takeBackFrom(files, names, steps, stopped);
    if (!stranded.isEmpty())
        message += QStringLiteral(" (not moved back: %1)").arg(stranded.join(QStringLiteral(", ")));
    throw FileError(message);
}

std::vector<Step> readSteps(IHostFiles &files, const Files &names, const QString &path)
{
    const std::optional<QByteArray> text = readWhole(files, path);
    if (!text)
        throwCannotOpen(path);
    // A journal without its last line was cut while it was written, before
    // anything else began; one spoilt otherwise could only be a hand's work.
    // Either way nothing in it can be trusted, and the archive stays as its
    // files are.
    return parse(names, *text).value_or(std::vector<Step>());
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

void run(IHostFiles &files, const Files &names, std::vector<Step> &steps)
{
    if (steps.empty())
        return;
    const DeferTermination finishFirst;
    if (steps.size() == 1 && steps.front().kind == Step::Kind::Put) {
        putAlone(files, steps.front());
        return;
    }
    // Names a crash of an earlier change may have left about.
    removeStaged(files, steps);
    removeAside(files, steps);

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
    for (const Step &step : steps) {
        if (step.kind != Step::Kind::Put)
            continue;
        if (!files.write(stagingName(step.path), step.pieces))
            fail(files, names, steps, 0, cannotCreateMessage(step.path));
        written.append(stagingName(step.path));
    }
    if (!files.flush(written))
        fail(files, names, steps, 0, cannotCreateMessage(names.journal));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (const std::optional<QString> failure = make(files, steps[i]))
            fail(files, names, steps, i, *failure);
    }
    finish(files, names, steps);
}

bool pending(const IHostFiles &files, const Files &names)
{
    return files.exists(names.journal) || files.exists(names.finished);
}

void recover(IHostFiles &files, const Files &names)
{
    const DeferTermination finishFirst;
    if (files.exists(names.finished)) {
        const std::vector<Step> steps = readSteps(files, names, names.finished);
        if (removeAside(files, steps) && removeStaged(files, steps))
            files.remove(names.finished);
    }
    if (!files.exists(names.journal))
        return;
    const std::vector<Step> steps = readSteps(files, names, names.journal);
    std::size_t made = 0;
    while (made < steps.size() && isMade(files, steps[made]))
        ++made;
    if (made == steps.size()) {
        finish(files, names, steps);
        return;
    }
    const QStringList stranded = takeBackFrom(files, names, steps, made);
    if (!stranded.isEmpty())
        throw FileError(cannotOpenMessage(names.journal)
                        + QStringLiteral(" (an interrupted change could not be taken back: %1)")
                              .arg(stranded.join(QStringLiteral(", "))));
}

} // namespace journal
