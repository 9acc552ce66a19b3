#pragma once

#include "about/Version.h"
#include "platform/Http.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Asks the update server whether a newer version of the program exists. The
// server's file "/aggiornamenti/verlindo.txt" holds one line: major "." minor
// "|" the address of the download page, for example "0.3|https://...".
namespace updatecheck {

// The whole request may take this long; a longer body is not read.
inline constexpr std::chrono::milliseconds timeLimit{10000};
inline constexpr qint64 maxBodySize = 64 * 1024;
inline constexpr int maxRedirects = 3;

// The update server and the program's web page, as the build sets them.
QUrl serverAddress();
QUrl webPage();

// The update file on `server`, of which only the scheme, host and port
// count; empty when `server` is not an http or https address with a host.
QUrl fileAddress(const QUrl &server);

// The GET request for the update file on `server`.
HttpRequest request(const QUrl &server, std::chrono::milliseconds limit = timeLimit);

// What the file names: a version and the address of its download page.
struct Offer {
    Version version;
    QString address;
};

// Reads the file's text (UTF-8 unless a byte order mark says otherwise; the
// mark is not part of the text): major is every character before the first
// ".", minor every one after it up to the first "|", the address every one
// after that "|" (further "." and "|" included) less the line ends that close
// the text. Nothing when the text has another form: no "." or "|", a number
// that is not decimal digits or does not fit an int, an empty address, or an
// address holding a control character (U+0000 to U+001F, U+007F to U+009F)
// or a bidirectional formatting mark (U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069) as it stands in the decoded text.
std::optional<Offer> parseOffer(const QByteArray &body);

// Whether the text may be handed to the shell as a web page: an http or https
// URL with a host, without control characters or bidirectional formatting marks.
bool isWebPage(const QString &address);

// How a check ended: the status text and the address to open (empty: none).
struct Outcome {
    QString status;
    QString openAddress;

    friend bool operator==(const Outcome &, const Outcome &) = default;
};

// The outcome of a request that ended with `result`, for a program of
// version `own`: a newer version offered with a web page to open, no newer
// version, or "Aggiornamenti non cercati" for a failed request, a text of
// another form or an address that is no web page.
Outcome outcome(const HttpResult &result, Version own);

// Runs the check through `http`; `done` gets the outcome once, from the event
// loop. Destroying the returned transfer aborts the check, and `done` is then
// never called.
std::unique_ptr<HttpTransfer> start(IHttp &http, const QUrl &server, Version own,
                                    std::function<void(const Outcome &)> done,
                                    std::chrono::milliseconds limit = timeLimit);

} // namespace updatecheck
