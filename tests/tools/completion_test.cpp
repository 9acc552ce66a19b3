/*
 * Loads the bash completion script in a real bash, sets the variables bash would set for a
 * completion function, and compares the proposed words with a table. The fixture supplies a folder
 * with known entries, so that path completion gives the same answer on every machine. Without bash
 * on PATH the tests are skipped.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString completionScript()
{
    // The test data folder is taken to lie two levels below the source root, so VERLINDO_TEST_DATA
    // must be set for the script to be found.
    const QDir source(qEnvironmentVariable("VERLINDO_TEST_DATA") + QStringLiteral("/../.."));
    return source.absoluteFilePath(QStringLiteral("tools/completion/verlindo-cli.bash"));
}

// What bash completes for the words typed, the last one being the word under
// the cursor, in a folder with an archive folder, a folder of playlists and a
// playlist file; sorted, since folders come in no fixed order.
class Completion : public ::testing::Test {
protected:
    void SetUp() override
    {
        bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
        if (bash.isEmpty())
            GTEST_SKIP() << "bash is not on PATH";
        QDir(temp.path()).mkpath(QStringLiteral("archivio/data"));
        QDir(temp.path()).mkpath(QStringLiteral("liste"));
        // The names share first letters with the folders on purpose: "ar" must give archivio
        // without arpa.txt where a folder is wanted, and "l" gives lista.m3u beside liste only
        // where a file will do.
        for (const char *name : {"lista.m3u", "arpa.txt"}) {
            QFile file(temp.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    QStringList complete(const QStringList &words) const
    {
        QProcess process;
        process.setWorkingDirectory(temp.path());
        // After -c and its script, bash takes the next word as $0, here the completion file, and
        // the rest as "$@", which starts with the program's name. For the words "search" and "-",
        // $# is 3 and COMP_CWORD is 2, the index of "-".
        process.start(bash,
                      QStringList{QStringLiteral("-c"),
                                  QStringLiteral("source \"$0\" && COMP_WORDS=(\"$@\") && COMP_CWORD=$(($# - 1)) "
                                                 "&& _verlindo_cli && printf '%s\\n' \"${COMPREPLY[@]}\""),
                                  completionScript(), QStringLiteral("verlindo-cli")}
                          + words);
        process.waitForFinished(30000);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        // With nothing to propose, printf still prints one empty line; skipping empty parts turns
        // that into an empty list.
        QStringList found = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        found.sort();
        return found;
    }

    QString bash;
    QTemporaryDir temp;
};

TEST_F(Completion, CommandsKindsFlagsAndPaths)
{
    struct Case {
        QStringList words;
        QStringList expected;
    };
    // Expected words must be in sorted order, capitals first: CD, Playlist, auto. A flag already
    // typed is not offered again, and a flag's value does not count as a position, so "ar" after
    // "--drive d" is still the archive. Brackets come back escaped, \[cartella\], unless the word
    // typed opens a quote.
    const Case cases[] = {
        {{""},
         {"add", "check-update", "delete", "drives", "duplicates", "export", "forget-unreadable", "help", "import", "list",
          "read-tags", "retitle", "search", "stats", "tags", "which-disc"}},
        {{"s"}, {"search", "stats"}},
        {{"d"}, {"delete", "drives", "duplicates"}},
        {{"--"}, {"--help", "--version"}},
        {{"help", "re"}, {"read-tags", "retitle"}},
        {{"search", "-"}, {"--accents", "--all", "--drive", "--format", "--tags", "--words"}},
        {{"search", "--format", ""}, {"csv", "html", "m3u8", "tsv"}},
        {{"search", "--format", "csv", "--drive", "d", "ar"}, {"archivio"}},
        {{"export", "archivio", ""}, {"CD", "Playlist", "auto", "single"}},
        {{"duplicates", "-"}, {"--all"}},
        {{"search", "--all", "ar"}, {"archivio"}},
        {{"import", ""}, {"catalog", "cd", "folder", "playlist"}},
        {{"import", "catalog", "archivio", ""}, {"cdcat", "csv", "tab", "whereisit"}},
        {{"import", "catalog", "archivio", "csv", "l"}, {"lista.m3u", "liste"}},
        {{"import", "catalog", "archivio", "tab", "lista.m3u", "--dry-run", "-"}, {"--again", "--exclude"}},
        {{"import", "playlist", "archivio", "l"}, {"lista.m3u", "liste"}},
        {{"import", "folder", "archivio", "l"}, {"liste"}},
        {{"import", "cd", "archivio", "d", "Disco", "-"}, {"--exclude", "--no-tags"}},
        {{"import", "folder", "archivio", "liste", "T", "--recurse", "-"}, {"--auto", "--exclude", "--no-tags"}},
        {{"read-tags", "archivio", ""}, {"CD", "Playlist"}},
        {{"delete", "archivio", ""}, {"CD", "Playlist", "\\[cartella\\]"}},
        {{"delete", "archivio", "'[c"}, {"[cartella]"}},
        {{"delete", "archivio", "\\[cartella\\]", ""}, {"\\#"}},
        {{"delete", "archivio", "CD", ""}, {}},
        {{"retitle", "archivio", "CD", "1", "Titolo", "--"}, {"--exclude", "--include"}},
        {{"retitle", "archivio", "'[cartella]'", "#", "Titolo", "--"}, {}},
        {{"check-update", "-"}, {"--server"}},
        {{"check-update", "--server", ""}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(complete(c.words), c.expected) << c.words.join(u' ').toStdString();
}

TEST_F(Completion, IsRegisteredForTheProgram)
{
    QProcess process;
    // The cases above call the function directly and would pass even if it were tied to no
    // command; "complete -p" prints the registration itself.
    process.start(
        bash, {QStringLiteral("-c"), QStringLiteral("source \"$0\" && complete -p verlindo-cli"), completionScript()});
    process.waitForFinished(30000);
    EXPECT_EQ(process.readAllStandardOutput(), "complete -F _verlindo_cli verlindo-cli\n");
}

} // namespace
