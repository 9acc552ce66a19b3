/*
 * Drives the about box through its buttons and judges it by its status text, the pages recorded by
 * the fake shell and the requests held by the HTTP client. A check goes from a click on Button2 to
 * the client, and the answer, a version and a page separated by a bar, comes back to set the
 * status and perhaps open the page. With the fake client a request stays pending until the test
 * calls answer(), so the states before and after can be examined separately. Other tests swap in
 * the real shell, the real HTTP client against a local server, or the main window as parent.
 */
#include "platform/PathMapping.h"
#include "platform/QtHttp.h"
#include "platform/QtShell.h"
#include "platform/fake/FakeDialogs.h"
#include "platform/fake/FakeDriveTable.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeHttp.h"
#include "platform/fake/FakeShell.h"
#include "tests/support/TempArchive.h"
#include "tests/support/TestHttpServer.h"
#include "tests/ui/DialogSupport.h"
#include "tests/ui/FakeServices.h"
#include "ui/frmAboutUnit.h"
#include "ui/frmMainUnit.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace std::chrono_literals;

const QString startText = QStringLiteral(" Clicca su \"Controlla\" .");

// The about box on fake services; the HTTP client is a fake or the real one.
class AboutBoxTest : public ::testing::Test, protected FakeServices {
protected:
    // The fixture owns the window, so the reference returned is good only until the next open() or
    // a reset of `window`. The new window is built before the assignment destroys the previous
    // one.
    TfrmAbout &open(IHttp *client, const QUrl &server = QUrl(QStringLiteral("http://127.0.0.1:1")),
                    std::chrono::milliseconds limit = 10s)
    {
        window = std::make_unique<TfrmAbout>(services(client), nullptr, server, limit);
        window->show();
        return *window;
    }

    FakeHttp http;
    // Declared after `http` so that it is destroyed first: a window that goes with a check under
    // way still has its client to abort on.
    std::unique_ptr<TfrmAbout> window;
};

TEST_F(AboutBoxTest, ShowsTheProgramsNameAndVersion)
{
    TfrmAbout &w = open(&http);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Informazioni su Verlindo 0.2"));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(w.version, (Version{0, 2}));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Verlindo 0.2"));
    EXPECT_TRUE(w.Label1->font().bold());
    EXPECT_EQ(w.Label10->text(), QStringLiteral("Controllo aggiornamenti:"));
    EXPECT_EQ(w.Button2->text(), QStringLiteral("Controlla ..."));
    EXPECT_EQ(w.Button1->text(), QStringLiteral("Chiudi"));
    EXPECT_EQ(w.lstat->text(), startText);
    EXPECT_EQ(w.Image1->size(), QSize(250, 50));
    EXPECT_EQ(w.Image1->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(w.Image1->pixmap().isNull());
    EXPECT_EQ(w.minimumSize(), w.maximumSize());

    // Top to bottom: picture, line, name, line, caption, button with the status beside it, "Chiudi".
    auto top = [&w](const QWidget *c) { return c->mapTo(&w, QPoint(0, 0)).y(); };
    EXPECT_LT(top(w.Image1), top(w.Bevel1));
    EXPECT_LT(top(w.Bevel1), top(w.Label1));
    EXPECT_LT(top(w.Label1), top(w.Bevel2));
    EXPECT_LT(top(w.Bevel2), top(w.Label10));
    EXPECT_LT(top(w.Label10), top(w.Button2));
    EXPECT_GT(w.lstat->x(), w.Button2->geometry().right());
    EXPECT_LT(top(w.Button2), top(w.Button1));
    // Both points lie one pixel past the widget's right side, so equal x values mean that the
    // button and the picture end at the same edge.
    EXPECT_EQ(w.Button1->mapTo(&w, QPoint(w.Button1->width(), 0)).x(),
              w.Image1->mapTo(&w, QPoint(w.Image1->width(), 0)).x());

    const QRect screen = w.screen()->availableGeometry();
    // Centred as a whole, frame included.
    EXPECT_LE((w.frameGeometry().center() - screen.center()).manhattanLength(), 8);
}

TEST_F(AboutBoxTest, AClickOnThePictureOpensTheWebPage)
{
    TfrmAbout &w = open(&http);
    QTest::mouseClick(w.Image1, Qt::LeftButton);
    EXPECT_EQ(shell.opened, QStringList{QStringLiteral("https://www.example.org/verlindo")});
}

TEST_F(AboutBoxTest, TheCheckRunsWhileTheWindowWaits)
{
    TfrmAbout &w = open(&http);
    w.Button2->click();
    ASSERT_EQ(http.pending(), 1);
    EXPECT_EQ(http.requests[0].url.toString(), QStringLiteral("http://127.0.0.1:1/aggiornamenti/verlindo.txt"));
    EXPECT_EQ(http.requests[0].timeLimit, 10s);
    EXPECT_EQ(w.lstat->text(), QStringLiteral("Verifica..."));
    EXPECT_FALSE(w.Button2->isEnabled());
    EXPECT_TRUE(w.checking());

    // Version parts compare as whole numbers: 0.10 is newer than 0.2 because 10 > 2, though as a
    // decimal fraction it would be smaller. The line ending must not reach the opened address.
    http.answer(HttpResult{true, "0.10|https://www.example.org/verlindo/scarica\r\n", QString()});
    EXPECT_EQ(w.lstat->text(), QStringLiteral("E' disponibile la versione 0.10"));
    EXPECT_EQ(shell.opened, QStringList{QStringLiteral("https://www.example.org/verlindo/scarica")});
    EXPECT_TRUE(w.Button2->isEnabled());
    EXPECT_FALSE(w.checking());

    // Every click checks again.
    w.Button2->click();
    // The version equals the program's own, so the page is not opened and the shell's list stays
    // at the one entry from the first check.
    http.answer(HttpResult{true, "0.2|https://www.example.org/verlindo/scarica", QString()});
    EXPECT_EQ(w.lstat->text(), QStringLiteral("Non ci sono aggiornamenti."));
    http.answer(HttpResult{}); // nothing under way
    EXPECT_EQ(http.requests.size(), 2);
    EXPECT_EQ(shell.opened.size(), 1);
    EXPECT_TRUE(dialogs.errors().isEmpty());
}

// A page whose address a QUrl would write otherwise ("|" as "%7C", a blank as
// "%20", "é" as "%C3%A9") is handed on as the server wrote it.
const QString unusualPage = QStringLiteral("https://www.example.org/scarica|0.3 beta/{x}^`perch\u00E9?v=a|b#c|d");

TEST_F(AboutBoxTest, TheDownloadPageOpensExactlyAsTheServerWroteIt)
{
    TfrmAbout &w = open(&http);
    w.Button2->click();
    // The page contains bars of its own, so only the first bar of the answer may separate version
    // from page; cutting at a later one would break both.
    http.answer(HttpResult{true, "0.3|" + unusualPage.toUtf8() + "\r\n", QString()});
    EXPECT_EQ(w.lstat->text(), QStringLiteral("E' disponibile la versione 0.3"));
    EXPECT_EQ(shell.opened, QStringList{unusualPage});
}

// The real shell hands the desktop's opener the page as its one argument,
// character for character.
TEST_F(AboutBoxTest, TheRealShellHandsTheDesktopThePageAsWritten)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString record = bin.filePath(QStringLiteral("aperti.txt"));
    QFile opener(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    // The script appends its argument count, then each argument on its own line, as printf repeats
    // its format. A page split at its blank would record 2 instead of 1.
    opener.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '" + QFile::encodeName(record) + "'\n");
    opener.close();
    ASSERT_TRUE(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QtShell desktop(mapping, opener.fileName());
    // Built here instead of through open(), which would pass the fixture's fake shell.
    TfrmAbout w(Services{dialogs, desktop, fs, drives, mapping, archive, &http}, nullptr,
                QUrl(QStringLiteral("http://127.0.0.1:1")));
    w.show();

    w.Button2->click();
    http.answer(HttpResult{true, "0.3|" + unusualPage.toUtf8() + "\n", QString()});
    QFile opened(record);
    // The opener runs as a separate process, so its record may appear only after answer() has
    // returned.
    ASSERT_TRUE(waitFor([&opened] { return opened.size() > 0; }, 10s));
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(opened.readAll()), QStringLiteral("1\n") + unusualPage + u'\n');
}

TEST_F(AboutBoxTest, ClosingTheWindowAbortsTheCheck)
{
    TfrmAbout &w = open(&http);
    w.Button2->click();
    w.Button1->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(http.pending(), 0);
    EXPECT_EQ(http.aborted(), 1);
    EXPECT_EQ(w.lstat->text(), QStringLiteral("Verifica..."));

    // And so does a window that goes without being closed.
    open(&http).Button2->click();
    // Destroys the window without a close. The fake client counts over both windows, so the total
    // goes from 1 to 2; the first window, replaced by open(), must not abort a second time.
    window.reset();
    EXPECT_EQ(http.aborted(), 2);
    EXPECT_TRUE(shell.opened.isEmpty());
}

TEST_F(AboutBoxTest, EscapeLeavesTheWindowOpen)
{
    TfrmAbout &w = open(&http);
    // A QDialog rejects itself on Escape by default; this window must not.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(AboutBoxTest, WithoutAnHttpClientTheCheckIsNotMade)
{
    TfrmAbout &w = open(nullptr);
    w.Button2->click();
    EXPECT_EQ(w.lstat->text(), QStringLiteral("Aggiornamenti non cercati"));
    EXPECT_TRUE(w.Button2->isEnabled());
}

// The whole check over real HTTP against a server of the test's own: each
// answer ends with one of the window's status texts, within the time limit
// given (a second here), and nothing but a web page is ever opened.
TEST_F(AboutBoxTest, TheWholeCheckAgainstARealServer)
{
    using Answer = TestHttpServer::Answer;
    // `name` labels the failure messages, and an empty `open` means that no page may be opened.
    struct Case {
        const char *name;
        Answer answer;
        QString status;
        QString open;
    };
    const QString notChecked = QStringLiteral("Aggiornamenti non cercati");
    // The NUL case passes its length, 14, explicitly: 13 visible characters plus the NUL, which
    // would otherwise be dropped as the end of the string. The huge number exceeds even an
    // unsigned 64-bit integer, and the redirect loop points back at the very path requested.
    const Case cases[] = {
        {"newer", TestHttpServer::reply(200, "0.3|http://www.example.org/scarica\n"),
         QStringLiteral("E' disponibile la versione 0.3"), QStringLiteral("http://www.example.org/scarica")},
        {"same",
         TestHttpServer::reply(200, "0.2|http://www.example.org/scarica"),
         QStringLiteral("Non ci sono aggiornamenti."),
         {}},
        {"redirected", TestHttpServer::redirect("/altrove"), QStringLiteral("E' disponibile la versione 1.0"),
         QStringLiteral("https://www.example.org/v1")},
        {"never answers", TestHttpServer::silent(), notChecked, {}},
        {"a byte at a time", TestHttpServer::trickle(100ms), notChecked, {}},
        {"100 MB", TestHttpServer::flood(100 * 1024 * 1024), notChecked, {}},
        {"404", TestHttpServer::reply(404, "0.3|http://x"), notChecked, {}},
        {"500", TestHttpServer::reply(500, "0.3|http://x"), notChecked, {}},
        {"redirect to a file", TestHttpServer::redirect("file:///etc/passwd"), notChecked, {}},
        {"redirect loop", TestHttpServer::redirect("/aggiornamenti/verlindo.txt"), notChecked, {}},
        {"javascript", TestHttpServer::reply(200, "0.3|javascript:alert(1)"), notChecked, {}},
        {"nothing after the bar", TestHttpServer::reply(200, "0.3|"), notChecked, {}},
        {"bar alone", TestHttpServer::reply(200, "|"), notChecked, {}},
        {"huge number", TestHttpServer::reply(200, "99999999999999999999.1|http://x"), notChecked, {}},
        {"empty", TestHttpServer::reply(200, ""), notChecked, {}},
        {"NUL", TestHttpServer::reply(200, QByteArray("0.3|http://x/\0", 14)), notChecked, {}},
    };
    QtHttp client;
    for (const Case &c : cases) {
        // A fresh server for each case, so that `requests` holds only what this case sent.
        TestHttpServer server;
        server.answer("/aggiornamenti/verlindo.txt", c.answer);
        server.answer("/altrove", TestHttpServer::reply(200, "1.0|https://www.example.org/v1"));
        // The fake shell is shared by all the cases, so pages opened by an earlier one must be
        // cleared.
        shell.opened.clear();
        TfrmAbout &w = open(&client, server.url(), 1s);

        // The window keeps taking events while the request runs.
        bool ticked = false;
        // Only a running event loop can fire this timer, so a check that blocked until its answer
        // came would leave `ticked` false.
        QTimer::singleShot(10ms, &w, [&ticked] { ticked = true; });
        w.Button2->click();
        EXPECT_EQ(w.lstat->text(), QStringLiteral("Verifica...")) << c.name;
        EXPECT_FALSE(w.Button2->isEnabled()) << c.name;
        // Ten seconds is well above the window's own limit of one, so running out here means that
        // the check did not end by itself.
        ASSERT_TRUE(waitFor([&w] { return !w.checking(); }, 10s)) << c.name;
        EXPECT_TRUE(ticked) << c.name;
        EXPECT_FALSE(server.requests.isEmpty()) << c.name;
        EXPECT_EQ(w.lstat->text(), c.status) << c.name;
        EXPECT_EQ(shell.opened, c.open.isEmpty() ? QStringList() : QStringList{c.open}) << c.name;
        EXPECT_TRUE(w.Button2->isEnabled()) << c.name;
    }
}

TEST(MainWindowAbout, Button8OpensTheAboutBoxOverTheMainWindow)
{
    TempArchive arch;
    FakeDialogs dialogs;
    FakeShell shell;
    FakeFileSystem fs;
    FakeDriveTable drives;
    const PathMapping mapping(drives);
    FakeHttp http;
    TfrmMain main(Services{dialogs, shell, fs, drives, mapping, arch.archive(), &http});
    main.show();
    ASSERT_TRUE(main.Button8->isEnabled());

    QString seen;
    // Must be queued before the click below, which does not return until the about box closes; the
    // timer fires inside the dialog's own event loop.
    whenShown<TfrmAbout>([&seen, &main](TfrmAbout &about) {
        seen = about.windowTitle();
        EXPECT_EQ(about.parentWidget(), &main);
        about.Button2->click();
        about.Button1->click();
    });
    main.Button8->click();
    EXPECT_EQ(seen, QStringLiteral("Informazioni su Verlindo 0.2"));
    // The check started by Button2 was never answered, so closing with Button1 had to abort it.
    EXPECT_EQ(http.aborted(), 1);
    // The about box must be gone once closed, or each opening would leave another child on the
    // main window.
    EXPECT_TRUE(main.findChildren<TfrmAbout *>().isEmpty());
}

} // namespace
