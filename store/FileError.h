#pragma once

#include <QString>
#include <stdexcept>

// A file of the archive (or any file the user named) that cannot be opened or
// created. The message is the platform's own, naming the host path; the
// application's default handler shows it in an error box and the running command
// stops there.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString &message);
    const QString &message() const { return message_; }

private:
    QString message_;
};

// The platform's messages, each naming its files.
QString cannotOpenMessage(const QString &hostPath);                  // "Cannot open file %s"
QString cannotCreateMessage(const QString &hostPath);                // "Cannot create file %s"
QString cannotRenameMessage(const QString &from, const QString &to); // "Cannot rename file %s to %s"

[[noreturn]] void throwCannotOpen(const QString &hostPath);
[[noreturn]] void throwCannotCreate(const QString &hostPath);
[[noreturn]] void throwCannotRename(const QString &from, const QString &to);
