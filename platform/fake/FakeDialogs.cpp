/*
 * Answers dialog calls in memory, without opening a window. Each dialog method first appends a
 * Call to the shared list, then, where a reply is expected, takes the next scripted one for its
 * kind. The calls are therefore recorded even when nothing was scripted. Queries such as errors()
 * filter that list and keep its order; clear() empties the record but leaves unused replies
 * queued.
 */
#include "platform/fake/FakeDialogs.h"

namespace {

const QString kApplicationTitle = QStringLiteral("Verlindo");

// Replies leave in the order they were queued. The empty check comes first because dequeue() needs
// a non-empty queue.
template <typename T>
T takeOr(QQueue<T> &queue, T fallback)
{
    return queue.isEmpty() ? std::move(fallback) : queue.dequeue();
}

} // namespace

QList<FakeDialogs::Call> FakeDialogs::callsOf(Kind kind) const
{
    QList<Call> matching;
    for (const Call &call : calls_) {
        if (call.kind == kind)
            matching.append(call);
    }
    return matching;
}

QStringList FakeDialogs::textsOf(Kind kind) const
{
    QStringList texts;
    for (const Call &call : callsOf(kind))
        texts.append(call.text);
    return texts;
}

QStringList FakeDialogs::errors() const
{
    return textsOf(Kind::Error);
}

QStringList FakeDialogs::messages() const
{
    return textsOf(Kind::Message);
}

void FakeDialogs::showError(const QString &text)
{
    calls_.append({Kind::Error, kApplicationTitle, text, Icon::Error, {}, {}});
}

void FakeDialogs::showMessage(const QString &text)
{
    calls_.append({Kind::Message, kApplicationTitle, text, Icon::None, {}, {}});
}

bool FakeDialogs::askQuestion(const QString &caption, const QString &text)
{
    calls_.append({Kind::Question, caption, text, Icon::None, {}, {}});
    return takeOr(questions_, false);
}

QString FakeDialogs::inputQuery(const QString &caption, const QString &prompt, const QString &defaultText)
{
    calls_.append({Kind::Input, caption, prompt, Icon::None, defaultText, {}});
    // Both an empty queue and a queued "nothing" end in the default text, while a queued empty
    // string comes back as it is.
    return takeOr(inputs_, std::optional<QString>()).value_or(defaultText);
}

std::optional<QString> FakeDialogs::openFile(const QList<FileFilter> &filters, const QString &defaultExt)
{
    calls_.append({Kind::OpenFile, {}, {}, Icon::None, defaultExt, filters});
    return takeOr(openFiles_, std::optional<QString>());
}

std::optional<QString> FakeDialogs::selectFolder(const QString &title, const QString &startFolder)
{
    // The start folder goes into the call's text, so textsOf(Kind::SelectFolder) lists start
    // folders.
    calls_.append({Kind::SelectFolder, title, startFolder, Icon::None, {}, {}});
    return takeOr(folders_, std::optional<QString>());
}

std::optional<SavedFile> FakeDialogs::saveFile(const QList<FileFilter> &filters, const QString &suggestedName)
{
    calls_.append({Kind::SaveFile, {}, {}, Icon::None, suggestedName, filters});
    return takeOr(saves_, std::optional<SavedFile>());
}
