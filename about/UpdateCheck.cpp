#include "about/UpdateCheck.h"

#include "UpdateAddresses.h"

#include <QStringDecoder>

#include <algorithm>

namespace updatecheck {

namespace {

// A decimal number of ASCII digits that fits an int.
std::optional<int> decimal(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// A control character (C0, DEL, C1) or a mark that reorders the text around
// it (U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069): no address holds
// one, and a mark would show an address other than the one opened.
bool isForbiddenInAddress(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x200e || u == 0x200f || (u >= 0x202a && u <= 0x202e)
        || (u >= 0x2066 && u <= 0x2069);
}

bool holdsForbiddenCharacter(QStringView address)
{
    return std::any_of(address.begin(), address.end(), isForbiddenInAddress);
}

QString decode(const QByteArray &body)
{
    QStringDecoder decoder(QStringConverter::encodingForData(body).value_or(QStringConverter::Utf8));
    return decoder.decode(body);
}

Outcome notChecked()
{
    return Outcome{QStringLiteral("Aggiornamenti non cercati"), QString()};
}

} // namespace

QUrl serverAddress()
{
    return QUrl(QStringLiteral(VERLINDO_UPDATE_SERVER));
}

QUrl webPage()
{
    return QUrl(QStringLiteral(VERLINDO_WEB_PAGE));
}

QUrl fileAddress(const QUrl &server)
{
    if (!isHttpAddress(server))
        return QUrl();
    QUrl file;
    file.setScheme(server.scheme().toLower());
    file.setHost(server.host());
    file.setPort(server.port());
    file.setPath(QStringLiteral("/aggiornamenti/verlindo.txt"));
    return file;
}

HttpRequest request(const QUrl &server, std::chrono::milliseconds limit)
{
    HttpRequest get;
    get.url = fileAddress(server);
    get.headers = {
        {"Accept", "text/html, */*"},
        {"Content-Type", "text/html"},
        {"User-Agent", "Verlindo/" + Version::program().text().toLatin1()},
    };
    get.timeLimit = limit;
    get.maxBodySize = maxBodySize;
    get.maxRedirects = maxRedirects;
    return get;
}

std::optional<Offer> parseOffer(const QByteArray &body)
{
    const QString text = decode(body);
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    const qsizetype bar = text.indexOf(u'|', dot + 1);
    if (bar < 0)
        return std::nullopt;
    const std::optional<int> major = decimal(QStringView(text).left(dot));
    const std::optional<int> minor = decimal(QStringView(text).sliced(dot + 1, bar - dot - 1));
    qsizetype end = text.size();
    while (end > bar + 1 && (text[end - 1] == u'\r' || text[end - 1] == u'\n'))
        --end;
    const QString address = text.sliced(bar + 1, end - bar - 1);
    if (!major || !minor || address.isEmpty() || holdsForbiddenCharacter(address))
        return std::nullopt;
    return Offer{Version{*major, *minor}, address};
}

bool isWebPage(const QString &address)
{
    // Read as a browser reads a typed address ("|" or a blank in a path is
    // taken), but never with a control character or a reordering mark.
    return !holdsForbiddenCharacter(address) && isHttpAddress(QUrl(address));
}

Outcome outcome(const HttpResult &result, Version own)
{
    if (!result.ok)
        return notChecked();
    const std::optional<Offer> offer = parseOffer(result.body);
    if (!offer)
        return notChecked();
    if (!(offer->version > own))
        return Outcome{QStringLiteral("Non ci sono aggiornamenti."), QString()};
    if (!isWebPage(offer->address))
        return notChecked();
    return Outcome{QStringLiteral("E' disponibile la versione ") + offer->version.text(), offer->address};
}

std::unique_ptr<HttpTransfer> start(IHttp &http, const QUrl &server, Version own,
                                    std::function<void(const Outcome &)> done, std::chrono::milliseconds limit)
{
    return http.get(request(server, limit),
                    [own, done = std::move(done)](const HttpResult &result) { done(outcome(result, own)); });
}

} // namespace updatecheck
