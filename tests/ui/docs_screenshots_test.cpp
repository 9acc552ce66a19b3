// The pictures of every window in docs/, taken when VERLINDO_SCREENSHOTS
// names a folder:
//
//   VERLINDO_SCREENSHOTS=docs build-tests/tests/ui_docs_screenshots_test
//
// Otherwise the test is skipped. Each window is the real one on fake
// services, over a small archive of the kind our users keep: CDs of albums,
// playlists, single songs and an auto-scan folder.

#include "platform/fake/FakeHostFiles.h"
#include "platform/fake/FakeHttp.h"
#include "catalogue/Export.h"
#include "platform/QtDialogs.h"
#include "tests/ui/FakeServices.h"
#include "store/TagFile.h"
#include "ui/CatalogImportWindow.h"
#include "ui/Commands.h"
#include "ui/FolderTagRefresh.h"
#include "ui/ListCommands.h"
#include "ui/TypingSearch.h"
#include "ui/PrintPreview.h"
#include "ui/frmAboutUnit.h"
#include "ui/frmAutofolderUnit.h"
#include "ui/frmAvanzateUnit.h"
#include "ui/DiscComparisonWindow.h"
#include "ui/DuplicatesWindow.h"
#include "ui/frmFileEditUnit.h"
#include "ui/frmImportfromCDUnit.h"
#include "ui/frmListaplaylistUnit.h"
#include "store/IniFile.h"
#include "ui/ArchiveWatch.h"
#include "ui/frmMainUnit.h"
#include "ui/frmSingolecanzoniUnit.h"
#include "ui/frmStatisticheUnit.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProgressDialog>
#include <QToolTip>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// One album as a run of numbered tracks, from which albumLines makes the paths. The number of
// tracks may be larger than the number of names below, since the names repeat.
struct Album {
    const char *artist;
    const char *title;
    int tracks;
};

// The users of this table index it modulo 12 or with loops that stop at twelve or earlier, so a
// name added or removed means changing those places too.
const char *const kTrackNames[] = {"Il cielo in una stanza", "Notte di stelle",  "Strada per casa", "Vento del nord",
                                   "Ballata d'inverno",      "Luci della città", "Mare calmo",      "Ultimo treno",
                                   "Canzone per te",         "Sera d'estate",    "Fiume lento",     "Primo amore"};

QByteArray albumLines(const QByteArray &root, const Album &album, const char *extension)
{
    // Builds the text of a list file, one path per line with a CRLF ending. For an empty root,
    // "Vento (2004)" and ".mp3", track 1 gives "Lucio Pezzali\Vento (2004)\01 - Il cielo in una
    // stanza.mp3". Track 13 starts again with the first name but keeps its own number, so the
    // paths stay distinct.
    QByteArray lines;
    for (int t = 1; t <= album.tracks; ++t) {
        lines += root + album.artist + "\\" + album.title + "\\" + (t < 10 ? "0" : "") + QByteArray::number(t) + " - "
            + kTrackNames[(t - 1) % 12] + extension + "\r\n";
    }
    return lines;
}

class DocsScreenshots : public ::testing::Test, protected FakeServices {
protected:
    void SetUp() override
    {
        folder = qEnvironmentVariable("VERLINDO_SCREENSHOTS");
        // Skipping during the set-up also keeps the test's body from running, so no test has to
        // check the folder itself, and no archive is built in vain.
        if (folder.isEmpty())
            GTEST_SKIP() << "VERLINDO_SCREENSHOTS names no folder";
        makeArchive();
    }

    // Four CDs, three playlists (one of them and one CD out of the
    // statistics), five single songs and an auto-scan folder of seven.
    void makeArchive()
    {
        arch.makeFolder(QStringLiteral("data"));
        const Album cds[][2] = {
            {{"Lucio Pezzali", "Vento (2004)", 12}, {"Lucio Pezzali", "Cielo ieri (2006)", 11}},
            {{"Orchestra Adriatica", "Valzer e mazurche", 14}, {"Orchestra Adriatica", "Liscio d'estate", 10}},
            {{"Marta Rinaldi", "Canzoni d'autore", 13}, {"Gianni Ferro", "Appunti", 9}},
            {{"Jazz Quartet Umbria", "Live at Umbria", 8}, {"Jazz Quartet Umbria", "Notturni", 7}},
        };
        const char *cdTitles[] = {"Cantautori anni 2000", "Ballo liscio", "Raccolta autunno", "Jazz - Live at Umbria"};
        QByteArray config =
            "[OPZIONI]\r\nCopyToDefault=1\r\nCopyToFolder=C:\\Copie\r\nCopyFromCDdefault=1\r\nCopyFromCdDrive=d\r\n"
            "[ESTENSIONI]\r\nest1=*.mp3\r\nest2=*.wma\r\nest3=*.ogg\r\n[TITOLI-CD]\r\n";
        // The number ties a title to its songs: "cd2" in the config belongs to "cdfile_2.dat".
        // Both are written in the same turn so that they cannot drift apart.
        for (int n = 1; n <= 4; ++n) {
            config += "cd" + QByteArray::number(n) + "=" + cdTitles[n - 1] + "\r\n";
            // Each CD joins its two albums into one list. The second album of CD 2 is in .wma, and
            // playlist 3 below is in .ogg, so the archive holds more than one kind of file.
            arch.writeData(QStringLiteral("cdfile_%1.dat").arg(n),
                           albumLines("", cds[n - 1][0], ".mp3")
                               + albumLines("", cds[n - 1][1], n == 2 ? ".wma" : ".mp3"));
        }
        const Album playlists[] = {
            {"Compilation", "Estate 2005", 18}, {"Compilation", "Viaggio in auto", 24}, {"Feste", "Capodanno", 15}};
        const char *playlistTitles[] = {"Estate 2005", "Viaggio in auto", "Feste"};
        config += "[TITOLI-PLAYLIST]\r\n";
        for (int n = 1; n <= 3; ++n) {
            config += "pl" + QByteArray::number(n) + "=" + playlistTitles[n - 1] + "\r\n";
            arch.writeData(QStringLiteral("plfile_%1.dat").arg(n),
                           albumLines("C:\\Musica\\", playlists[n - 1], n == 3 ? ".ogg" : ".mp3"));
        }
        // An exclusion repeats both the key and the title of the collection, so it has to change
        // together with the titles above.
        config += "[ESCLUDI-PLAYLIST]\r\npl3=Feste\r\n[ESCLUDI-CD]\r\ncd4=Jazz - Live at Umbria\r\n";
        arch.writeData(QStringLiteral("filelist.dat"),
                       "C:\\Scaricati\\Sigla del telegiornale.mp3\r\nC:\\Scaricati\\Inno di Mameli.ogg\r\n"
                       "C:\\Registrazioni\\Concerto di Natale 2019.wma\r\nC:\\Scaricati\\Tarantella napoletana.mp3\r\n"
                       "C:\\Registrazioni\\Saggio di pianoforte.mp3\r\n");
        // Titles and paths are matched by line: the third title, "Concerto di Natale", belongs to
        // the third path of filelist.dat. Both files need the same number of lines.
        arch.writeData(QStringLiteral("filetitle.dat"),
                       "Sigla TG\r\nInno nazionale\r\nConcerto di Natale\r\nTarantella\r\nSaggio di Anna\r\n");
        config += "[TITOLO-FILE]\r\nIsList=1\r\n[AUTO-FOLDER]\r\nStartFolderScan=1\r\nStartFolderRecurse=1\r\n"
                  "Autofolderpath=C:\\Musica\\Nuovi arrivi\r\nFoldtitle=Nuovi arrivi\r\n";
        arch.writeConfig(config);
        for (int i = 0; i < 7; ++i)
            arch.writeFile(QStringLiteral("disk/Musica/Nuovi arrivi/%1 - %2.mp3")
                               .arg(i + 1, 2, 10, QLatin1Char('0'))
                               .arg(QString::fromUtf8(kTrackNames[i])),
                           "");
        // A picture among the songs matches none of the patterns, so the auto-scan still finds
        // seven files.
        arch.writeFile(QStringLiteral("disk/Musica/Nuovi arrivi/copertina.jpg"), "");
        for (int t = 1; t <= 12; ++t)
            arch.writeFile(QStringLiteral("disc/Album/%1 - %2.mp3")
                               .arg(t, 2, 10, QLatin1Char('0'))
                               .arg(QString::fromUtf8(kTrackNames[t - 1])),
                           "");
        // The two host folders differ by one letter: "disk" is the hard drive C and "disc" is the
        // CD in D.
        drives.setDrives({FakeDriveTable::folderDrive('C', arch.path(QStringLiteral("disk"))),
                          FakeDriveTable::cdDrive('D', arch.path(QStringLiteral("disc")), QStringLiteral("MUSICA"))});
    }

    void save(QWidget &window, const QString &name)
    {
        // The window must be shown and its events processed before the grab, or the picture could
        // miss the layout and the first painting. A relative file name is resolved against the
        // folder named in the environment.
        window.show();
        QApplication::processEvents();
        ASSERT_TRUE(window.grab().save(QDir(folder).filePath(name))) << qPrintable(name);
    }

    const QStringList patterns{QStringLiteral("*.mp3"), QStringLiteral("*.wma"), QStringLiteral("*.ogg")};
    QString folder;
};

TEST_F(DocsScreenshots, MainWindow)
{
    fs.addFolder(QStringLiteral("C:\\Copie"));
    TfrmMain window(services());
    save(window, QStringLiteral("main-window.png"));

    window.txtSearch->setText(QStringLiteral("notte"));
    window.Button5Click();
    window.lista->selectRow(2);
    window.listaSelectItem(2);
    save(window, QStringLiteral("search-result.png"));

    const QString source = window.txtcopyfrom->text();
    ASSERT_FALSE(source.isEmpty());
    // The archive only lists songs, and the fake disk has none of them. The selected song is added
    // under its full source path, since the copy would otherwise end in an error.
    fs.addFile(window.sourcePath(source), "mp3");
    window.BitBtn1Click();
    // Stops before the picture if the copy failed, so that "copy-done.png" cannot show an error.
    ASSERT_EQ(window.lstat->text(), QStringLiteral("Canzone copiata con successo."));
    save(window, QStringLiteral("copy-done.png"));
}

// Another program imports a CD while the window is open: its status line asks for "Aggiorna".
TEST_F(DocsScreenshots, ArchiveChangedElsewhere)
{
    fs.addFolder(QStringLiteral("C:\\Copie"));
    TfrmMain window(services());
    window.show();
    QApplication::processEvents();
    // The background reading of folder tags is waited for, so that it is not still at work while
    // the other program changes the archive.
    window.folderTags().wait();
    SystemHostFiles otherFiles;
    // A second Archive on the same paths, with its own access to the host files, plays the other
    // program. The open window learns of the change from the disk and not from a shared object.
    Archive other(arch.paths(), otherFiles);
    editConfig(other, [](SnapshotIni &ini) {
        ini.writeString(QStringLiteral("TITOLI-CD"), QStringLiteral("cd5"), QStringLiteral("Rock anni 80"));
    });
    // The check is made directly, so the test need not wait for a timer or a notification. It
    // returns true when it has noticed the change.
    ASSERT_TRUE(window.archiveWatch().look());
    save(window, QStringLiteral("archive-changed.png"));
}

TEST_F(DocsScreenshots, Importers)
{
    TfrmImportfromCD cd(services(), patterns);
    cd.FormShow();
    cd.Button1Click();
    cd.txtCDtitle->setText(QStringLiteral("Raccolta estate"));
    save(cd, QStringLiteral("import-cd.png"));

    TfrmAutofolder autoScan(
        services(),
        {[this] { return patterns; }, QStringLiteral("C:\\Musica\\Nuovi arrivi"), QStringLiteral("Nuovi arrivi")});
    save(autoScan, QStringLiteral("import-folder-auto.png"));

    // Queued before Button6Click, which asks for a folder. The scan then starts from "C:\Musica",
    // and so takes in the seven files of "Nuovi arrivi" below it.
    dialogs.answerSelectFolder(QStringLiteral("C:\\Musica"));
    TfrmAutofolder once(
        services(),
        {[this] { return patterns; }, QStringLiteral("C:\\Musica\\Nuovi arrivi"), QStringLiteral("Nuovi arrivi")});
    once.Button6Click();
    once.txtitle->setText(QStringLiteral("La mia musica"));
    once.cbstat->setChecked(false);
    save(once, QStringLiteral("import-folder.png"));

    TfrmSingolecanzoni single(services(), patterns);
    single.txtsong->setText(QStringLiteral("C:\\Scaricati\\Mattinata.mp3"));
    single.txttitle->setText(QStringLiteral("Mattinata"));
    save(single, QStringLiteral("add-single-song.png"));

    // One pattern more than the fixture's three, so the window shows a list that has been
    // extended.
    TfrmAvanzate advanced(services(), patterns + QStringList{QStringLiteral("*.flac")});
    save(advanced, QStringLiteral("patterns.png"));
}

TEST_F(DocsScreenshots, CatalogImport)
{
    // Virtual Volumes View's export of five discs: one the archive holds, one
    // of photographs.
    QByteArray exported = "\"Volume\"\t\"Path\"\t\"Name\"\t\"Size\"\t\"Ext\"\t\"Last modified\"\t\"Description\"\r\n";
    // Each pair is a disc and its folder. An empty folder marks the disc of photographs, which the
    // loops below turn into 40 .jpg names under "Foto".
    const char *discs[][2] = {{"Cantautori anni 2000", "Lucio Pezzali"},
                              {"Mix estate 1998", "Compilation"},
                              {"Concerti dal vivo", "Orchestra Adriatica"},
                              {"Foto matrimonio", ""},
                              {"Dischi di papà", "Gianni Ferro"}};
    for (const auto &disc : discs) {
        // The number of songs comes from the length of the disc's title in bytes, so it varies
        // between 9 and 15 but is the same on every run. "Cantautori anni 2000" has 20 bytes and
        // 20 % 7 is 6, which gives 15 songs; "Mix estate 1998" has 15 bytes and gives 10.
        for (int t = 1; t <= (disc[1][0] ? 9 + int(std::strlen(disc[0])) % 7 : 40); ++t) {
            const QByteArray name = disc[1][0] ? QByteArray(kTrackNames[(t - 1) % 12]) + ".mp3"
                                               : "IMG_" + QByteArray::number(1000 + t) + ".jpg";
            exported += QByteArray("\"") + disc[0] + "\"\t\"/" + (disc[1][0] ? disc[1] : "Foto") + "\"\t\"" + name
                + "\"\t4096\t\"mp3\"\t\"2004-06-22 12:36:00\"\t\"\"\r\n";
        }
    }
    // Drive C is the host folder "disk", so this is the file that the window opens as
    // "C:\Cataloghi\dischi.txt".
    arch.writeFile(QStringLiteral("disk/Cataloghi/dischi.txt"), exported);
    CatalogImportWindow window(services(), patterns);
    window.file->setText(QStringLiteral("C:\\Cataloghi\\dischi.txt"));
    window.showPlan();
    // An unreadable catalogue would show up as an error dialog, and its text is added to the
    // failure message.
    ASSERT_TRUE(dialogs.errors().isEmpty()) << dialogs.errors().join(u'\n').toStdString();
    save(window, QStringLiteral("catalog-import.png"));
}

TEST_F(DocsScreenshots, Collections)
{
    // The main window's load lists the auto-scan folder, as at every start.
    TfrmMain main(services());
    main.LoadAll();
    // Proves that the load has written the list of the auto-scan folder, which the collections
    // window opened next relies on.
    ASSERT_TRUE(arch.exists(QStringLiteral("data/autfold.dat")));
    // Stands in for the main window's setting. The list reads and changes it through the two
    // callbacks, which hold a reference, so it is declared first and outlives the list.
    bool autoScan = true;
    TfrmListaplaylist list(services(), {patterns, [&] { return autoScan; }, [&](bool on) { autoScan = on; }, {}});
    list.lista->selectRow(3);
    list.listaSelectItem(3);
    ASSERT_TRUE(dialogs.errors().isEmpty());
    save(list, QStringLiteral("collections.png"));

    TfrmFileEdit editor(services(), patterns);
    editor.lista->selectRow(1);
    save(editor, QStringLiteral("single-song-editor.png"));
}

// "Anteprima di stampa ..." of the collections list's menu, on CD 1.
TEST_F(DocsScreenshots, PrintPreview)
{
    TfrmMain main(services());
    main.LoadAll();
    bool autoScan = true;
    TfrmListaplaylist list(services(), {patterns, [&] { return autoScan; }, [&](bool on) { autoScan = on; }, {}});
    list.show();
    list.lista->selectRow(0);
    list.listaSelectItem(0);
    bool saved = false;
    // The preview is modal and printPreviewClick returns only once it is closed. The timer
    // therefore fires inside the dialog's own event loop, where it takes the picture and closes
    // the dialog. Without the reject the test would hang.
    QTimer::singleShot(0, [&] {
        QWidget *preview = QApplication::activeModalWidget();
        ASSERT_NE(preview, nullptr);
        QApplication::processEvents();
        saved = preview->grab().save(QDir(folder).filePath(QStringLiteral("print-preview.png")));
        static_cast<QDialog *>(preview)->reject();
    });
    list.printPreviewClick();
    // If no modal window was found, the assertion leaves just the timer's function, so this flag
    // is what shows that the picture was really taken.
    EXPECT_TRUE(saved);
    ASSERT_TRUE(dialogs.errors().isEmpty()) << qPrintable(dialogs.errors().join(u'\n'));

    // A collection of 60,000 songs, its first page shown while the others are laid out.
    std::vector<std::string> paths;
    // Twelve songs to an album and 250 artists in turn: number 13 becomes "Raccolta\Artista
    // 14\Album 2\2 - Notte di stelle.mp3". 60,000 songs make 5,000 albums.
    for (int i = 0; i < 60000; ++i)
        paths.push_back("Raccolta\\Artista " + std::to_string(i % 250 + 1) + "\\Album " + std::to_string(i / 12 + 1)
                        + "\\" + std::to_string(i % 12 + 1) + " - " + kTrackNames[i % 12] + ".mp3");
    exporting::Listing listing{QStringLiteral("CD 12: Raccolta completa"), exporting::songCount(paths.size()), {}};
    // The dialog gets the number of rows and a function that makes a row when asked for it. The
    // function refers to the paths above, so they have to live as long as the dialog.
    printing::PrintPreviewDialog big(dialogs,
                                     {paths.size(),
                                      [&](std::size_t i) {
                                          return exporting::Row{"CD", "Raccolta completa", paths[i]};
                                      }},
                                     listing, &list);
    big.show();
    QApplication::processEvents();
    // The picture is meant to show the progress, so the layout must still be running after one
    // round of events. With far fewer songs it could already be finished here.
    ASSERT_FALSE(big.layout().finished());
    ASSERT_TRUE(big.grab().save(QDir(folder).filePath(QStringLiteral("print-preview-progress.png"))));
}

TEST_F(DocsScreenshots, Statistics)
{
    TfrmStatistiche window(services());
    window.show();
    window.cbest->setCurrentIndex(1);
    QRadioButton *const kinds[] = {window.c1, window.c2, window.c3, window.c4};
    // The radio button chooses the chart and the second button draws it, in this order. The number
    // also goes into the file name; the tag charts in SongTags carry on with 5 to 7.
    for (int kind = 1; kind <= 4; ++kind) {
        kinds[kind - 1]->click();
        window.sb->click();
        save(window, QStringLiteral("statistics-%1.png").arg(kind));
    }
}

TEST_F(DocsScreenshots, AboutBox)
{
    FakeHttp http;
    TfrmAbout about(services(&http));
    about.show();
    about.Button2Click();
    // The fake keeps the request open until it is answered here, so no network is needed. The
    // answer succeeds only if Button2Click has really sent a request. The reply is one line with
    // two fields parted by a bar.
    ASSERT_TRUE(http.answer(HttpResult{true, "0.3|https://www.example.org/verlindo/scarica\r\n", QString()}));
    save(about, QStringLiteral("about.png"));
}

// Songs found twice, a disc compared with the CDs and the export's save dialog.
TEST_F(DocsScreenshots, FindAndShare)
{
    TfrmMain main(services());
    main.LoadAll();
    // Copies of some of the archive's songs on the disk, as a playlist.
    auto catalogue = std::make_shared<Catalogue>(main.catalogue());
    // The collection is opened first, and the list appended after it goes into that collection.
    catalogue->beginCollection(CollectionKind::Playlist, QStringLiteral("Copie sul disco"), true, 4);
    // The file names are those of CD 1's first three songs and of the first two songs of playlist
    // 1, under another root. That makes five songs that the archive holds twice.
    const QByteArray copies = albumLines("C:\\Copie\\", {"Lucio Pezzali", "Vento (2004)", 3}, ".mp3")
        + albumLines("C:\\Copie\\", {"Compilation", "Estate 2005", 2}, ".mp3");
    catalogue->appendListFile(copies.constData(), std::size_t(copies.size()));
    DuplicatesWindow duplicates(services(), catalogue, true, {});
    duplicates.table->selectRow(2);
    save(duplicates, QStringLiteral("duplicates.png"));

    // A disc with CD 1's first album and two more songs.
    const QByteArray first = albumLines("", {"Lucio Pezzali", "Vento (2004)", 12}, ".mp3");
    for (const QByteArray &line : first.split('\n')) {
        // The text ends with a line break, so the split leaves an empty last piece. Trimming also
        // takes off the carriage return, which would otherwise end up in the file name.
        if (!line.trimmed().isEmpty())
            arch.writeFile(QStringLiteral("disc2/") + QString::fromUtf8(line.trimmed()).replace(u'\\', u'/'), "");
    }
    arch.writeFile(QStringLiteral("disc2/Extra/Bonus track.mp3"), "");
    arch.writeFile(QStringLiteral("disc2/Extra/Intervista.mp3"), "");
    // Puts the new disc into D in place of the first one. The comparison window reads the drive
    // when it is made, so this has to come before it.
    drives.setDrives({FakeDriveTable::folderDrive('C', arch.path(QStringLiteral("disk"))),
                      FakeDriveTable::cdDrive('D', arch.path(QStringLiteral("disc2")), QStringLiteral("VENTO"))});
    DiscComparisonWindow comparison(services(), u'd', patterns);
    ASSERT_TRUE(dialogs.errors().isEmpty());
    save(comparison, QStringLiteral("disc-comparison.png"));

    // The save dialog as "Esporta ..." opens it, in Italian as the program
    // speaks, taken while it is shown in a folder of the test's own.
    installItalianTranslations(*QCoreApplication::instance());
    arch.makeFolder(QStringLiteral("disk/Liste"));
    arch.writeFile(QStringLiteral("disk/Liste/Cantautori.tsv"), "");
    arch.writeFile(QStringLiteral("disk/Liste/Ricerca vasco.tsv"), "");
    const QString before = QDir::currentPath();
    // The folder from the environment may be relative, such as "docs". It is made absolute before
    // the current folder changes, because afterwards the same name would lead into "Liste".
    const QString shots = QDir(folder).absolutePath();
    QDir::setCurrent(arch.path(QStringLiteral("disk/Liste")));
    QtDialogs real(mapping, &main);
    // saveFile blocks until the dialog is closed, so the picture is taken from a timer that runs
    // meanwhile. The delay gives the dialog time to appear and list the files; the reject then
    // lets saveFile return.
    QTimer::singleShot(300, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->resize(720, 420);
        QApplication::processEvents();
        EXPECT_TRUE(dialog->grab().save(QDir(shots).filePath(QStringLiteral("export-dialog.png"))));
        static_cast<QDialog *>(dialog)->reject();
    });
    // A rejected dialog gives no file name, so the result has to be empty.
    EXPECT_FALSE(real.saveFile(exporting::fileFilters(), QStringLiteral("ricerca")).has_value());
    // The current folder belongs to the whole process, and the other tests may still resolve a
    // relative screenshot folder against it.
    QDir::setCurrent(before);
}

// The tags of a list's songs as a tagger would have written them: the last
// three parts of a path are artist, album and "NN - title"; the year is the
// album's "(2004)"; the genre the one given.
std::vector<SongTags> tagsOfList(const QByteArray &list, const QString &genre, int firstSeconds)
{
    std::vector<SongTags> tags;
    for (const QByteArray &line : list.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        // Parts are counted from the end, so a leading "C:\Musica" does not matter. "Lucio
        // Pezzali\Vento (2004)\01 - Il cielo in una stanza.mp3" gives that artist, the album
        // "Vento", the year 2004, track 1 and the title without its number.
        const QStringList parts = QString::fromUtf8(line.trimmed()).split(u'\\');
        // Only what follows the last dot is dropped, so a title with a dot in it stays whole.
        const QString file = parts.last().section(u'.', 0, -2);
        // value() returns an empty string for an index outside the list, so a path with fewer than
        // three parts gives empty tags instead of failing.
        const QString album = parts.value(parts.size() - 2);
        SongTags t;
        t.artist = parts.value(parts.size() - 3);
        t.album = album.section(QStringLiteral(" ("), 0, 0);
        t.title = file.section(QStringLiteral(" - "), 1);
        t.track = file.section(QStringLiteral(" - "), 0, 0).toInt();
        // An album without a year in brackets, such as "Appunti", leaves an empty text here and so
        // the year 0, which the caller replaces with one of its own.
        t.year = album.section(u'(', 1).section(u')', 0, 0).toInt();
        t.genre = genre;
        // Spreads the lengths over 120 seconds without chance: the eighth song gets firstSeconds +
        // 119, and the ninth wraps round to firstSeconds + 16, since 8 * 17 is 136.
        t.seconds = firstSeconds + int(tags.size()) * 17 % 120;
        t.bitrate = 192;
        tags.push_back(t);
    }
    return tags;
}

// A popup (a menu, a tooltip) drawn over its window's picture, where it shows.
void paintPopup(QPixmap &picture, const QWidget &window, QWidget &popup)
{
    // A popup is a window of its own and is missing from the grab of the main window. Its place on
    // the screen is converted to the window's coordinates, so it has to be on show when this is
    // called; what reaches beyond the picture is cut off.
    QPainter painter(&picture);
    painter.drawPixmap(window.mapFromGlobal(popup.pos()), popup.grab());
}

TEST_F(DocsScreenshots, SongTags)
{
    const QString genres[] = {QStringLiteral("Cantautori"), QStringLiteral("Liscio"), QStringLiteral("Cantautori"),
                              QStringLiteral("Jazz")};
    // Years for albums that carry none in their name. CD 1 needs no value because both its albums
    // have a year in brackets.
    const int years[] = {0, 1998, 2011, 2015};
    arch.makeFolder(QStringLiteral("tags"));
    for (int n = 1; n <= 4; ++n) {
        const QString list = QStringLiteral("cdfile_%1").arg(n);
        // Each CD starts at a different length, from 170 seconds for CD 1 to 230 for CD 4, so
        // their playing times do not all look alike.
        std::vector<SongTags> tags = tagsOfList(arch.data(list + ".dat"), genres[n - 1], 150 + 20 * n);
        for (SongTags &t : tags)
            t.year = t.year ? t.year : years[n - 1];
        // The tag file is made from the same list bytes as the tags themselves and carries the
        // list's name, so songs and tags match line by line. The lists must not change after this.
        arch.writeFile(QStringLiteral("tags/") + list + ".tags", tagfile::format(arch.data(list + ".dat"), tags));
    }
    // Playlists 1 and 2 get tags; playlist 3 and the single songs stay without any, as in an
    // archive whose tags are only partly read.
    for (int n = 1; n <= 2; ++n) {
        const QString list = QStringLiteral("plfile_%1").arg(n);
        std::vector<SongTags> tags = tagsOfList(arch.data(list + ".dat"), QStringLiteral("Pop"), 180);
        for (SongTags &t : tags) {
            // The path of these playlists has "Compilation" in the artist's place and no year in
            // brackets, so both values from tagsOfList are overwritten.
            t.artist = QStringLiteral("Artisti vari");
            t.year = 2005;
        }
        arch.writeFile(QStringLiteral("tags/") + list + ".tags", tagfile::format(arch.data(list + ".dat"), tags));
    }

    // The tag search, chosen in the results list's menu: a genre no path holds.
    TfrmMain main(services());
    main.show();
    main.LoadAll();
    // The background reading is waited for before the search, so that the result does not depend
    // on how far it has got.
    main.folderTags().wait();
    main.searchTags->setChecked(true);
    main.txtSearch->setText(QStringLiteral("cantautori"));
    main.Button5Click();
    QApplication::processEvents();
    QMenu menu;
    menu.addActions(main.lista->actions());
    // popup() returns at once, unlike exec(), so the test can go on to take the picture while the
    // menu is open. The menu is built from the list's own actions.
    menu.popup(main.lista->mapToGlobal(QPoint(150, 60)));
    QApplication::processEvents();
    QPixmap picture = main.grab();
    paintPopup(picture, main, menu);
    menu.close();
    ASSERT_TRUE(picture.save(QDir(folder).filePath(QStringLiteral("tag-search.png"))));

    // A row's tags, in its tooltip.
    main.lista->selectRow(4);
    const QRect row = main.lista->visualRect(main.lista->model()->index(4, 1));
    const QPoint at = main.lista->viewport()->mapToGlobal(row.center());
    // The tooltip is shown by hand with the text the model gives for the cell, since no mouse
    // rests on the row. The cell's centre is converted to screen coordinates for it.
    QToolTip::showText(at, main.lista->model()->index(4, 1).data(Qt::ToolTipRole).toString(), main.lista);
    QApplication::processEvents();
    QWidget *tip = nullptr;
    // Qt gives no access to the tooltip's widget, so it is looked for by class name among the
    // top-level windows. The check for visibility passes over a label left from an earlier
    // tooltip.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            tip = widget;
    }
    ASSERT_NE(tip, nullptr);
    picture = main.grab();
    paintPopup(picture, main, *tip);
    QToolTip::hideText();
    ASSERT_TRUE(picture.save(QDir(folder).filePath(QStringLiteral("tag-tooltip.png"))));

    // The same tags from the keyboard: "Mostra i tag" (Ctrl+I) on the current row.
    main.lista->setCurrentIndex(main.lista->model()->index(4, 0));
    main.showTagsClick();
    QApplication::processEvents();
    // The note is a popup window and so can be asked for directly, without the search that the
    // tooltip needed.
    QWidget *note = QApplication::activePopupWidget();
    ASSERT_NE(note, nullptr);
    picture = main.grab();
    paintPopup(picture, main, *note);
    note->close();
    ASSERT_TRUE(picture.save(QDir(folder).filePath(QStringLiteral("tag-note.png"))));

    // The progress of a tag reading, as "Leggi i tag" and the imports show it.
    listcommands::TagReadProgress progress(&main);
    // A single report of 37 songs out of 120 holds the bar at a fixed point, without reading any
    // file.
    progress.callback()(37, 120);
    progress.dialog().show();
    save(progress.dialog(), QStringLiteral("tag-read-progress.png"));
    progress.dialog().hide();

    // The charts of the tags beside the four, and the playing time.
    TfrmStatistiche window(services());
    window.show();
    QRadioButton *const kinds[] = {window.genreChart, window.artistChart, window.decadeChart};
    // The numbers follow the four charts of the Statistics test, so the file names do not clash;
    // "kind - 5" turns them back into an index from 0.
    for (int kind = 5; kind <= 7; ++kind) {
        kinds[kind - 5]->click();
        window.sb->click();
        save(window, QStringLiteral("statistics-%1.png").arg(kind));
    }
}

// ---- The charts at a large collection's size ----

// 300 genres: ten kinds of music, each in thirty styles ("Indie Jazz").
QString genreName(int n)
{
    static const char *const kinds[] = {"Rock", "Jazz", "Pop", "Folk", "Blues", "Soul", "Metal", "Funk", "Reggae", "Swing"};
    static const char *const styles[] = {
        "",        "Indie ",    "Post ",    "Neo ",     "Acid ",     "Dark ",  "Nu ",      "Art ",     "Free ",
        "Latin ",  "Afro ",     "Nordic ",  "Urban ",   "Surf ",     "Glam ",  "Garage ",  "Progressive ", "Cool ",
        "Hard ",   "Soft ",     "Space ",   "Lo-fi ",   "Power ",    "Desert ", "Chamber ", "Electro ", "Gypsy ",
        "Tropical ", "Alpine ", "Baroque "};
    // The tens choose the style and the units the kind: 11 gives "Indie Jazz", and 0 to 9 give the
    // plain kinds because the first style is empty. The number must lie between 0 and 299.
    return QString::fromUtf8(styles[n / 10]) + QString::fromUtf8(kinds[n % 10]);
}

// 500 artists: first names and surnames.
QString artistName(int n)
{
    static const char *const first[] = {"Marco", "Giulia", "Luca", "Sara", "Paolo", "Elena", "Andrea", "Chiara",
                                        "Davide", "Marta", "Franco", "Anna", "Rocco", "Ilaria", "Bruno", "Silvia",
                                        "Gianni", "Laura", "Enzo", "Vera", "Tino", "Nadia", "Piero", "Rita", "Ugo"};
    static const char *const last[] = {"Rossi", "Bianchi", "Ferro", "Galli", "Conti", "Marini", "Greco", "Costa",
                                       "Fontana", "Moretti", "Barbieri", "Lombardi", "Villa", "Serra", "Pezzali",
                                       "Rinaldi", "Caruso", "Fabbri", "Testa", "Neri"};
    // First names run fastest: 27 joins the third first name with the second surname. 25 times 20
    // makes 500 different names, so the number must lie between 0 and 499.
    return QString::fromUtf8(first[n % 25]) + u' ' + QString::fromUtf8(last[n / 25]);
}

// 1,800 CDs of 4 to 9 songs each, by 500 artists (each with a few CDs, so
// that the twenty largest hold a twentieth of the songs and "Altri" the
// rest), the genres of 300 falling off from the most common, the years from
// 1950 to 2024, the sixties to the nineties the most.
void writeLargeCollection(const TempArchive &arch)
{
    // A fixed seed makes the same collection on every run, so the pictures change only when the
    // program does. Adding or moving a draw below shifts all the values after it.
    QRandomGenerator random(1800);
    arch.makeFolder(QStringLiteral("tags"));
    QByteArray config = "[ESTENSIONI]\r\nest1=*.mp3\r\n[TITOLI-CD]\r\n";
    for (int n = 1; n <= 1800; ++n) {
        const QString artist = artistName(int(random.bounded(500)));
        // The power pushes the draws towards the low numbers: a draw of 0.5 becomes about 0.218
        // and so genre 65, which means that half the CDs fall into the first 66 genres. The limit
        // of 299 guards the end of the table against rounding.
        const QString genre = genreName(std::min(299, int(std::pow(random.generateDouble(), 2.2) * 300)));
        // The mean of two draws gathers around the middle: 0.5 gives 1950 + 37 = 1987, while years
        // near 1950 or 2024 need two draws that are both low or both high.
        const int year = 1950 + int((random.generateDouble() + random.generateDouble()) / 2 * 75);
        const QString album = QStringLiteral("Raccolta %1 - %2").arg(n).arg(genre);
        config += "cd" + QByteArray::number(n) + "=" + album.toUtf8() + "\r\n";
        QByteArray list;
        std::vector<SongTags> tags;
        // bounded(6) gives 0 to 5, hence 4 to 9 songs.
        const int songs = 4 + int(random.bounded(6));
        for (int t = 1; t <= songs; ++t) {
            list += (artist + u'\\' + album + QStringLiteral("\\%1 - %2.mp3").arg(t, 2, 10, QLatin1Char('0')).arg(
                                                                   QString::fromUtf8(kTrackNames[(n + t) % 12])))
                        .toUtf8()
                + "\r\n";
            // The title uses the same index as the path above, and the tags are added in the order
            // of the lines, so each entry describes its own song. The lengths run from 150 to 349
            // seconds: CD 30, track 7 gives 210 % 200 = 10 and so 160.
            tags.push_back(SongTags{artist, QString::fromUtf8(kTrackNames[(n + t) % 12]), album, genre, year, t,
                                    150 + (n * t) % 200, 192});
        }
        const QString name = QStringLiteral("cdfile_%1").arg(n);
        arch.writeData(name + QStringLiteral(".dat"), list);
        arch.writeFile(QStringLiteral("tags/") + name + QStringLiteral(".tags"), tagfile::format(list, tags));
    }
    // A complete config with CDs only, which leaves out the playlists, single songs and auto-scan
    // folder of the fixture's config.
    arch.writeConfig(config);
}

// "Cerca mentre scrivi" on in the results list's menu, and a word typed
// letter by letter: the rows of its last letter.
TEST_F(DocsScreenshots, SearchAsYouType)
{
    TfrmMain window(services());
    window.show();
    window.searchAsYouType->setChecked(true);
    const QString word = QStringLiteral("notte");
    for (qsizetype length = 1; length <= word.size(); ++length) {
        window.txtSearch->setText(word.left(length));
        // Events run after each letter, as they would between two key presses, so the searches for
        // "n", "no" and so on are really started and overtaken by the next.
        QApplication::processEvents();
    }
    ASSERT_TRUE(window.typingSearch().waitIdle(60000));
    // The search may have finished while its result still waits for the event loop, so events are
    // processed until the window is no longer busy. The limit of 100 turns turns a hang into a
    // failure of the next assertion.
    for (int turn = 0; turn < 100 && window.typingSearch().busy(); ++turn)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(window.typingSearch().busy());
    QMenu menu;
    menu.addActions(window.lista->actions());
    menu.popup(window.lista->mapToGlobal(QPoint(150, 60)));
    QApplication::processEvents();
    QPixmap picture = window.grab();
    paintPopup(picture, window, menu);
    menu.close();
    ASSERT_TRUE(picture.save(QDir(folder).filePath(QStringLiteral("search-as-you-type.png"))));
}

// The charts of a large collection, each in the statistics window as it
// opens: 300 genres, 500 artists, the decades, 1,800 CDs.
TEST_F(DocsScreenshots, ChartsOfALargeCollection)
{
    // Written before the window is made, so that the statistics are drawn from this collection and
    // not from the small one of the set-up.
    writeLargeCollection(arch);
    TfrmStatistiche window(services());
    window.show();
    const std::pair<QRadioButton *, const char *> charts[] = {{window.genreChart, "chart-300-genres.png"},
                                                              {window.artistChart, "chart-500-artists.png"},
                                                              {window.decadeChart, "chart-decades.png"},
                                                              {window.c4, "chart-1800-collections.png"}};
    for (const auto &[kind, name] : charts) {
        kind->click();
        window.sb->click();
        save(window, QString::fromUtf8(name));
    }
    // A larger window gives the pie and the legend more room.
    window.genreChart->click();
    window.sb->click();
    // The chart is already drawn when the window grows, so the events that follow have to lay it
    // out again for the new size before the picture is taken.
    window.resize(1100, 800);
    QApplication::processEvents();
    save(window, QStringLiteral("chart-300-genres-large.png"));
}

} // namespace
