#include "about/UpdateCheck.h"
#include "platform/fake/FakeHttp.h"

#include <gtest/gtest.h>

namespace {

using updatecheck::Outcome;

const QString notChecked = QStringLiteral("Aggiornamenti non cercati");
const QString noUpdates = QStringLiteral("Non ci sono aggiornamenti.");

QString available(const char *version)
{
    return QStringLiteral("E' disponibile la versione ") + QLatin1String(version);
}

// The text as UTF-16, little-endian, after its byte order mark.
QByteArray utf16WithMark(const QString &text)
{
    return QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// What the server's answer makes of the check, for a program of version 0.2.
TEST(UpdateCheck, TheAnswerDecidesTheStatusAndWhatOpens)
{
    struct Case {
        const char *name;
        bool ok;
        QByteArray body;
        QString status;
        QString open;
    };
    const QString page = QStringLiteral("https://www.example.org/verlindo/scarica");
    const Case cases[] = {
        {"same version", true, "0.2|" + page.toUtf8(), noUpdates, {}},
        {"minor compared as a number", true, "0.10|" + page.toUtf8(), available("0.10"), page},
        {"newer major", true, "1.0|" + page.toUtf8(), available("1.0"), page},
        {"older", true, "0.1|" + page.toUtf8(), noUpdates, {}},
        {"leading zeros", true, "00.003|" + page.toUtf8(), available("0.3"), page},
        {"plain http", true, "0.3|http://example.org/d", available("0.3"), QStringLiteral("http://example.org/d")},
        {"dots and bars in the address", true, "0.3|http://example.org/a.b|c.d", available("0.3"),
         QStringLiteral("http://example.org/a.b|c.d")},
        {"trailing line ends", true, "0.3|http://example.org/d\r\n\n", available("0.3"),
         QStringLiteral("http://example.org/d")},
        {"byte order mark", true,
         "\xEF\xBB\xBF"
         "0.3|http://example.org/d\n",
         available("0.3"), QStringLiteral("http://example.org/d")},
        {"UTF-16 with its mark", true, utf16WithMark(QStringLiteral("0.3|http://x")), available("0.3"),
         QStringLiteral("http://x")},
        {"failed request", false, "0.3|" + page.toUtf8(), notChecked, {}},
        {"empty body", true, "", notChecked, {}},
        {"bar alone", true, "|", notChecked, {}},
        {"nothing after the bar", true, "0.3|", notChecked, {}},
        {"only a line end after the bar", true, "0.3|\r\n", notChecked, {}},
        {"no dot", true, "3|http://x", notChecked, {}},
        {"no bar", true, "0.3 http://x", notChecked, {}},
        {"bar before the dot", true, "0|3.4|http://x", notChecked, {}},
        {"empty major", true, ".3|http://x", notChecked, {}},
        {"empty minor", true, "0.|http://x", notChecked, {}},
        {"letters", true, "0.3a|http://x", notChecked, {}},
        {"sign", true, "+1.0|http://x", notChecked, {}},
        {"blank before the bar", true, "0.3 |http://x", notChecked, {}},
        {"major too big for an int", true, "99999999999999999999.1|http://x", notChecked, {}},
        {"minor just past an int", true, "0.2147483648|http://x", notChecked, {}},
        {"minor the largest int", true, "0.2147483647|http://x", available("0.2147483647"), QStringLiteral("http://x")},
        {"NUL in the number", true, QByteArray("0\0.3|http://x", 13), notChecked, {}},
        {"NUL in the address", true, QByteArray("0.3|http://x/a\0b", 16), notChecked, {}},
        {"line end inside the address", true, "0.3|http://x/\r\nfile:///etc/passwd", notChecked, {}},
        // Control characters and bidirectional formatting marks, as UTF-8 (or
        // UTF-16) characters of the text, at the ends of their ranges.
        {"tab", true, "0.3|http://x/a\tb", notChecked, {}},
        {"unit separator", true, "0.3|http://x/a\x1F", notChecked, {}},
        {"DEL", true, "0.3|http://x/a\x7F", notChecked, {}},
        {"U+0080", true, "0.3|http://x/a\xC2\x80", notChecked, {}},
        {"U+009B, the C1 CSI",
         true,
         "0.3|http://x/a\xC2\x9B"
         "31m",
         notChecked,
         {}},
        {"U+009F", true, "0.3|http://x/a\xC2\x9F", notChecked, {}},
        {"left-to-right mark U+200E",
         true,
         "0.3|http://x/\xE2\x80\x8E"
         "a",
         notChecked,
         {}},
        {"right-to-left mark U+200F",
         true,
         "0.3|http://x/\xE2\x80\x8F"
         "a",
         notChecked,
         {}},
        {"embedding U+202A",
         true,
         "0.3|http://x/\xE2\x80\xAA"
         "a",
         notChecked,
         {}},
        {"override U+202E",
         true,
         "0.3|https://x/\xE2\x80\xAE"
         "exe.pdf",
         notChecked,
         {}},
        {"isolate U+2066",
         true,
         "0.3|http://x/\xE2\x81\xA6"
         "a",
         notChecked,
         {}},
        {"pop isolate U+2069", true, "0.3|http://x/a\xE2\x81\xA9", notChecked, {}},
        {"override in UTF-16", true, utf16WithMark(QStringLiteral("0.3|http://x/\u202Ea")), notChecked, {}},
        {"not newer, with a mark",
         true,
         "0.2|http://x/\xE2\x80\xAE"
         "a",
         notChecked,
         {}},
        {"escaped forms are characters of the address", true, "0.3|http://x/%C2%9B%E2%80%AE", available("0.3"),
         QStringLiteral("http://x/%C2%9B%E2%80%AE")},
        {"no-break space, past the C1 range", true,
         "0.3|http://x/a\xC2\xA0"
         "b",
         available("0.3"), QStringLiteral("http://x/a\u00A0b")},
        {"javascript", true, "0.3|javascript:alert(1)", notChecked, {}},
        {"file", true, "0.3|file:///etc/passwd", notChecked, {}},
        {"local path", true, "0.3|/usr/bin/xterm", notChecked, {}},
        {"command", true, "0.3|notepad C:\\config.ini", notChecked, {}},
        {"no host", true, "0.3|http:///etc/passwd", notChecked, {}},
        {"leading blank", true, "0.3| http://x", notChecked, {}},
        {"not newer, odd address", true, "0.2|javascript:alert(1)", noUpdates, {}},
    };
    for (const Case &c : cases) {
        const Outcome got = updatecheck::outcome(HttpResult{c.ok, c.body, QString()}, Version{0, 2});
        EXPECT_EQ(got.status, c.status) << c.name;
        EXPECT_EQ(got.openAddress, c.open) << c.name;
    }
}

TEST(UpdateCheck, TheFileIsAskedForOnTheServersSchemeHostAndPort)
{
    struct Case {
        const char *server;
        const char *file; // empty: not a server address
    };
    const Case cases[] = {
        {"http://aggiornamenti.example.org", "http://aggiornamenti.example.org/aggiornamenti/verlindo.txt"},
        {"https://example.org:8443/altro/percorso?x=1#y", "https://example.org:8443/aggiornamenti/verlindo.txt"},
        {"HTTP://user:secret@127.0.0.1:8080", "http://127.0.0.1:8080/aggiornamenti/verlindo.txt"},
        {"ftp://example.org", ""},
        {"file:///etc/passwd", ""},
        {"http://", ""},
        {"example.org", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(updatecheck::fileAddress(QUrl(QString::fromLatin1(c.server))).toString(), QLatin1String(c.file))
            << c.server;
}

TEST(UpdateCheck, TheRequestCarriesItsHeadersAndLimits)
{
    const HttpRequest get = updatecheck::request(QUrl(QStringLiteral("http://127.0.0.1:8080")));
    EXPECT_EQ(get.url.toString(), QStringLiteral("http://127.0.0.1:8080/aggiornamenti/verlindo.txt"));
    const QList<QPair<QByteArray, QByteArray>> headers{
        {"Accept", "text/html, */*"}, {"Content-Type", "text/html"}, {"User-Agent", "Verlindo/0.2"}};
    EXPECT_EQ(get.headers, headers);
    EXPECT_EQ(get.timeLimit, std::chrono::seconds(10));
    EXPECT_EQ(get.maxBodySize, 64 * 1024);
    EXPECT_EQ(get.maxRedirects, 3);
}

TEST(UpdateCheck, TheBuiltInAddressesAreWebAddresses)
{
    EXPECT_FALSE(updatecheck::fileAddress(updatecheck::serverAddress()).isEmpty());
    EXPECT_TRUE(updatecheck::isWebPage(updatecheck::webPage().toString()));
}

TEST(UpdateCheck, RunsThroughTheClientAndStopsWhenItsTransferGoes)
{
    FakeHttp http;
    std::vector<Outcome> ended;
    auto record = [&ended](const Outcome &o) { ended.push_back(o); };
    const QUrl server(QStringLiteral("http://127.0.0.1:1"));

    auto first = updatecheck::start(http, server, Version{0, 2}, record, std::chrono::milliseconds(500));
    ASSERT_EQ(http.requests.size(), 1);
    EXPECT_EQ(http.requests[0].url.path(), QStringLiteral("/aggiornamenti/verlindo.txt"));
    EXPECT_EQ(http.requests[0].timeLimit, std::chrono::milliseconds(500));
    EXPECT_TRUE(ended.empty());
    ASSERT_TRUE(http.answer(HttpResult{true, "0.3|http://x", QString()}));
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], (Outcome{QStringLiteral("E' disponibile la versione 0.3"), QStringLiteral("http://x")}));

    auto second = updatecheck::start(http, server, Version{0, 2}, record);
    second.reset();
    EXPECT_EQ(http.aborted(), 1);
    EXPECT_FALSE(http.answer(HttpResult{true, "0.3|http://x", QString()}));
    EXPECT_EQ(ended.size(), 1u);
}

} // namespace
