/*
 * Answers HTTP requests with canned replies, good or badly behaved, from the event loop of the
 * thread that made the server. accept() gathers each connection's bytes until a blank line ends a
 * head, and serve() records that head and looks up the answer by path. Nothing moves while the
 * loop is blocked, so a test waits with waitFor() or a loop of its own. Requests are taken to have
 * no body: what follows the blank line is read as the next head.
 */
#include "tests/support/TestHttpServer.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

QByteArray head(int status, const QList<QPair<QByteArray, QByteArray>> &headers, qint64 length)
{
    // The reason phrase is the same for every status, and `length` is what the client is promised,
    // not what is sent.
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " Answer\r\n";
    for (const auto &[name, value] : headers)
        out += name + ": " + value + "\r\n";
    return out + "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

// Writes `size` bytes after the head, a block whenever the last one is sent.
void sendBody(QTcpSocket *socket, qint64 size)
{
    // Shared, because the lambda is copied into the connection and goes on counting after this
    // function returns.
    auto left = std::make_shared<qint64>(size);
    auto more = [socket, left] {
        static const QByteArray block(64 * 1024, 'x');
        // Waiting for an empty buffer keeps one block at most in memory, however large the body.
        // 150,000 bytes go out as 65,536, 65,536 and 18,928.
        if (*left > 0 && socket->bytesToWrite() == 0) {
            const qint64 n = std::min<qint64>(*left, block.size());
            socket->write(block.constData(), n);
            *left -= n;
        }
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
    // The first block has to be sent by hand: bytesWritten comes only after a write.
    more();
}

} // namespace

TestHttpServer::Answer TestHttpServer::reply(int status, const QByteArray &body)
{
    Answer a;
    a.status = status;
    a.body = body;
    return a;
}

TestHttpServer::Answer TestHttpServer::redirect(const QByteArray &location, int status)
{
    Answer a = reply(status, QByteArray());
    a.headers.append({"Location", location});
    return a;
}

TestHttpServer::Answer TestHttpServer::silent()
{
    Answer a;
    a.kind = Answer::Silent;
    return a;
}

TestHttpServer::Answer TestHttpServer::trickle(std::chrono::milliseconds every)
{
    Answer a;
    a.kind = Answer::Trickle;
    a.every = every;
    return a;
}

TestHttpServer::Answer TestHttpServer::flood(qint64 size)
{
    Answer a;
    a.kind = Answer::Flood;
    a.size = size;
    return a;
}

TestHttpServer::TestHttpServer()
{
    // With no port given the system picks a free one, so servers running at once don't collide;
    // url() reads it back.
    server_.listen(QHostAddress::LocalHost);
    connect(&server_, &QTcpServer::newConnection, this, &TestHttpServer::accept);
}

QUrl TestHttpServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()));
}

void TestHttpServer::accept()
{
    // One newConnection signal may stand for several waiting connections.
    while (QTcpSocket *socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // One buffer for each connection, kept between reads, since a head may arrive in pieces.
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            *received += socket->readAll();
            for (qsizetype end; (end = received->indexOf("\r\n\r\n")) >= 0;) {
                const QByteArray head = received->left(end);
                received->remove(0, end + 4);
                serve(socket, head);
            }
        });
    }
}

void TestHttpServer::serve(QTcpSocket *socket, const QByteArray &request)
{
    requests.append(request);
    const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
    // For "GET /a?x=1 HTTP/1.1" this is "/a?x=1": the query is part of the key given to answer().
    const QByteArray path = line.size() > 1 ? line[1] : QByteArray();
    const Answer a = answers_.value(path, default_);
    switch (a.kind) {
    case Answer::Reply:
        socket->write(head(a.status, a.headers, a.body.size()) + a.body);
        break;
    case Answer::Silent:
        break;
    case Answer::Trickle: {
        // At a byte every 10 ms this length would take 10,000 s, so the client's own time limit
        // comes first.
        socket->write(head(200, a.headers, 1'000'000));
        // A child of the socket, so the drip ends with the connection.
        auto *drip = new QTimer(socket);
        connect(drip, &QTimer::timeout, socket, [socket] { socket->write("0"); });
        drip->start(a.every);
        break;
    }
    case Answer::Flood:
        socket->write(head(200, a.headers, a.size));
        sendBody(socket, a.size);
        break;
    }
}

bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // limit of 0, and the last turn of the loop still counts.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}
