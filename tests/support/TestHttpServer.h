#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <functional>

// A small HTTP/1.1 server on 127.0.0.1 for the tests, run by the test's own
// event loop. Each request gets the answer set for its path (or the default
// one), then the connection closes. It records every request's head.
class TestHttpServer : public QObject {
public:
    struct Answer {
        enum Kind {
            Reply,   // status, headers and body at once
            Silent,  // reads the request and never answers
            Trickle, // a head promising a long body, then one body byte every `every`
            Flood,   // a head and a body of `size` bytes, as fast as the client reads
        };
        Kind kind = Reply;
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        qint64 size = 0;
        std::chrono::milliseconds every{0};
    };

    static Answer reply(int status, const QByteArray &body);
    static Answer redirect(const QByteArray &location, int status = 302);
    static Answer silent();
    static Answer trickle(std::chrono::milliseconds every);
    static Answer flood(qint64 size);

    TestHttpServer();

    // The answer to a request for `path`; `setDefault` for every other path.
    void answer(const QByteArray &path, const Answer &answer) { answers_.insert(path, answer); }
    void setDefault(const Answer &answer) { default_ = answer; }

    // "http://127.0.0.1:PORT".
    QUrl url() const;

    // The heads of the requests received (request line and headers), in order.
    QList<QByteArray> requests;

private:
    void accept();
    void serve(class QTcpSocket *socket, const QByteArray &head);

    QTcpServer server_;
    QHash<QByteArray, Answer> answers_;
    Answer default_ = reply(404, "not here");
};

// Runs the event loop until `done` holds or `limit` passes; whether it holds.
bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit);
