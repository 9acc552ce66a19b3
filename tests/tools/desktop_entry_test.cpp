/*
 * Runs the scripts that install and uninstall the program's menu entry, and checks the files they
 * write or remove and that the entry really starts the program. The fixture copies the built
 * program into a folder with an awkward name and points XDG_DATA_HOME at a temporary folder, so
 * the entry and icons stay out of the user's own menu. The scripts run through run(), which
 * gathers exit code and output. Checks that need a desktop tool are skipped where it is not
 * installed.
 */
#include "tests/support/TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

namespace {

using namespace std::chrono_literals;

QString sourceRoot()
{
    return QDir(qEnvironmentVariable("VERLINDO_TEST_DATA") + QStringLiteral("/../..")).absolutePath();
}

QString buildRoot()
{
    // The program is built in a folder directly below the build root, so the root is one level up
    // from it.
    return QFileInfo(QStringLiteral(VERLINDO_APP_PATH)).dir().absoluteFilePath(QStringLiteral(".."));
}

struct Ran {
    int exitCode = -1;
    QByteArray out;
};

Ran run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    // Error messages are merged into the output, so that a failed check can print all that the
    // script said.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(60000);
    // The exit code means nothing after a crash; -1 keeps a crashed program from passing for one
    // that returned 0.
    return Ran{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll()};
}

// The value of `key` in the entry, with the string escapes undone.
QString entryValue(const QString &entry, const QString &key)
{
    for (const QString &line : entry.split(u'\n')) {
        // The "=" belongs to the match: "Name" must not pick up a line such as "Name[it]=".
        if (!line.startsWith(key + u'='))
            continue;
        QString value;
        const QString raw = line.mid(key.size() + 1);
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] == u'\\' && i + 1 < raw.size()) {
                // Taking the next character here moves past it, so an escaped backslash cannot
                // start another escape: \\s gives a backslash and an "s", not a backslash and a
                // space. A lone backslash at the end of the line is kept.
                const QChar next = raw[++i];
                value += next == u's' ? QChar(u' ') : next == u't' ? QChar(u'\t') : next;
            } else {
                value += raw[i];
            }
        }
        return value;
    }
    return QString();
}

// The process running `program`, found by its executable; 0 when none.
pid_t processOf(const QString &program)
{
    // The exe link in /proc names the real file, so the wanted path must have its symbolic links
    // resolved too.
    const QString wanted = QFileInfo(program).canonicalFilePath();
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // Entries of /proc that are not process numbers, such as "self", convert to 0 and are
        // passed over.
        if (pid.toInt() > 0
            && QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/exe")).symLinkTarget() == wanted)
            return pid_t(pid.toInt());
    }
    return 0;
}

// The program installed in a folder whose name needs quoting in a menu entry,
// and its entry and icons in a data folder of the test's own.
class DesktopEntryTest : public ::testing::Test {
protected:
    DesktopEntryTest()
    {
        // Space, double quote, dollar, backquote and backslash each need care in a menu entry's
        // command line.
        folder = temp.filePath(QStringLiteral("Mio \"Verlindo\" $HOME `x` a\\b"));
        data = temp.filePath(QStringLiteral("dati utente"));
        QDir().mkpath(folder);
        QFile::copy(QStringLiteral(VERLINDO_APP_PATH), folder + QStringLiteral("/verlindo"));
        QFile::copy(sourceRoot() + QStringLiteral("/app/aiuto.htm"), folder + QStringLiteral("/aiuto.htm"));
        // Starts from the environment of the test, so that PATH and the rest still reach the
        // scripts, and then overrides single variables.
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        // The offscreen platform lets the program start without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Only matters in a build with AddressSanitizer, where leaks reported at exit would turn
        // into a failing exit code.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    }

    Ran install(const QString &into)
    {
        return run(QStringLiteral("bash"),
                   {sourceRoot() + QStringLiteral("/tools/install-desktop-entry.sh"), buildRoot(), into}, env);
    }
    Ran install() { return install(folder); }

    QString entryFile() const { return data + QStringLiteral("/applications/verlindo.desktop"); }

    QTemporaryDir temp;
    QString folder;
    QString data;
    QProcessEnvironment env;
};

TEST_F(DesktopEntryTest, InstallsAValidEntryAndTheIcons)
{
    const Ran installed = install();
    ASSERT_EQ(installed.exitCode, 0) << installed.out.toStdString();

    QFile file(entryFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_EQ(entryValue(entry, QStringLiteral("Name")), QStringLiteral("Verlindo"));
    EXPECT_EQ(entryValue(entry, QStringLiteral("Icon")), QStringLiteral("verlindo"));
    // The canonical path is expected, as the temporary folder may itself be reached through a
    // symbolic link.
    EXPECT_EQ(entryValue(entry, QStringLiteral("Path")), QFileInfo(folder).canonicalFilePath());
    // One quoted argument, with \ " ` $ escaped inside the quotes.
    QString quoted = QFileInfo(folder).canonicalFilePath() + QStringLiteral("/verlindo");
    // The backslash must come first. For a"b the loop gives a\"b; with the quote first, the
    // backslash just added would be doubled, giving a\\"b.
    for (const QChar c : {u'\\', u'"', u'`', u'$'})
        quoted.replace(c, QStringLiteral("\\") + c);
    // The entry has two layers of escaping: entryValue undoes the one for strings, and what is
    // left is the quoting of the command line.
    EXPECT_EQ(entryValue(entry, QStringLiteral("Exec")), u'"' + quoted + u'"');

    const QString icons = data + QStringLiteral("/icons/hicolor/");
    EXPECT_TRUE(QFileInfo::exists(icons + QStringLiteral("scalable/apps/verlindo.svg")));
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // A missing or unreadable file gives a null image of size 0 x 0, so the size check covers
        // that as well.
        const QImage icon(icons + QStringLiteral("%1x%1/apps/verlindo.png").arg(size));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
    }

    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The skip comes after the checks that need no tool, so those have run on every machine.
    if (validate.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (Debian's desktop-file-utils)";
    const Ran valid = run(validate, {entryFile()}, env);
    EXPECT_EQ(valid.exitCode, 0) << valid.out.toStdString();
    EXPECT_FALSE(valid.out.contains("error")) << valid.out.toStdString();
    EXPECT_FALSE(valid.out.contains("warning")) << valid.out.toStdString();
}

// A menu cannot start a program whose path holds a "%" in quotes.
TEST_F(DesktopEntryTest, AFolderWithAPercentSignIsRefused)
{
    const QString odd = temp.filePath(QStringLiteral("100%"));
    QDir().mkpath(odd);
    QFile::copy(QStringLiteral(VERLINDO_APP_PATH), odd + QStringLiteral("/verlindo"));
    const Ran refused = install(odd);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.contains("%")) << refused.out.toStdString();
    // A refusal must come before anything is written, or the menu would be left with an entry that
    // cannot start.
    EXPECT_FALSE(QFileInfo::exists(entryFile()));
}

// Started from its menu entry, the program runs in its own folder, where it
// finds its help page and makes its archive.
TEST_F(DesktopEntryTest, TheEntryStartsTheProgramInItsFolder)
{
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        GTEST_SKIP() << "gio is not installed (Debian's libglib2.0-bin)";
    ASSERT_EQ(install().exitCode, 0);
    const QString program = folder + QStringLiteral("/verlindo");

    // The program outlives gio: it writes to no pipe of the test's.
    QProcess launch;
    launch.setProcessEnvironment(env);
    launch.setStandardOutputFile(QProcess::nullDevice());
    launch.setStandardErrorFile(QProcess::nullDevice());
    launch.start(gio, {QStringLiteral("launch"), entryFile()});
    ASSERT_TRUE(launch.waitForFinished(60000));
    ASSERT_EQ(launch.exitCode(), 0);
    pid_t pid = 0;
    // gio may return before the program is running, so /proc is polled for up to 30 seconds; the
    // lambda leaves the number it finds in pid.
    waitFor([&] { return (pid = processOf(program)) != 0; }, 30s);
    ASSERT_NE(pid, 0) << "the program did not start";
    // The working directory has to be read while the process lives, as its /proc folder goes when
    // it is killed below.
    const QString cwd = QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget();
    // The first start makes the archive beside the program, then greets the user: stop it there.
    waitFor([&] { return QFileInfo::exists(folder + QStringLiteral("/config.ini")); }, 60s);
    ::kill(pid, SIGKILL);
    EXPECT_EQ(cwd, QFileInfo(folder).canonicalFilePath());
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/config.ini")));
}

TEST_F(DesktopEntryTest, UninstallingLeavesTheArchive)
{
    ASSERT_EQ(install().exitCode, 0);
    // Adds the command-line program and its two modules, so that the uninstaller has a complete
    // installation to remove.
    QFile::copy(QStringLiteral(VERLINDO_CLI_PATH), folder + QStringLiteral("/verlindo-cli"));
    for (const QString &module : {QStringLiteral("/verlindo-http.so"), QStringLiteral("/verlindo-tag-reader")})
        QFile::copy(QFileInfo(QStringLiteral(VERLINDO_CLI_PATH)).path() + module, folder + module);
    // The data folder must exist before the loop, since opening a file for writing does not create
    // its folder.
    QDir(folder).mkdir(QStringLiteral("data"));
    for (const QString &name : {QStringLiteral("config.ini"), QStringLiteral("data/cdfile_1.dat")}) {
        QFile file(folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x\r\n");
    }
    // verlindo-cli's bash completion, as tools/run.sh installs it.
    const QString completion = data + QStringLiteral("/bash-completion/completions/verlindo-cli");
    QDir().mkpath(QFileInfo(completion).path());
    ASSERT_TRUE(QFile::copy(sourceRoot() + QStringLiteral("/tools/completion/verlindo-cli.bash"), completion));

    // The script is given only the program's folder; the environment leads it to the entry, the
    // icons and the completion in the test's own data folder.
    const Ran removed =
        run(QStringLiteral("bash"), {sourceRoot() + QStringLiteral("/tools/uninstall.sh"), folder}, env);
    ASSERT_EQ(removed.exitCode, 0) << removed.out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(entryFile()));
    const QString icons = data + QStringLiteral("/icons/hicolor/");
    EXPECT_FALSE(QFileInfo::exists(icons + QStringLiteral("scalable/apps/verlindo.svg")));
    EXPECT_FALSE(QFileInfo::exists(icons + QStringLiteral("48x48/apps/verlindo.png")));
    EXPECT_FALSE(QFileInfo::exists(completion));
    QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    left.sort();
    // An exact list catches both mistakes: a program file left behind, such as the help page, and
    // a part of the archive removed.
    EXPECT_EQ(left, (QStringList{QStringLiteral("config.ini"), QStringLiteral("data")}));
    // The listing above does not look inside data, so the song list in it needs a check of its
    // own.
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/data/cdfile_1.dat")));
}

} // namespace
