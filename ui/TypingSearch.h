#pragma once

#include "catalogue/SearchQuery.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class Catalogue;
class SearchResultsModel;

// The search as the user types ("Cerca mentre scrivi"). Each text is searched
// on a thread of its own, the catalogue cut in slices shared by two threads;
// a new text drops the search under way, which stops at its next slice and
// whose rows, found or on their way, are never shown. The results list gets
// the first rows as soon as they are known, and the count and the rest when
// the search is over (shared, never copied; the list takes them a batch at a
// time as the user scrolls). A text that extends the
// one searched before (a letter typed) looks only among that search's songs
// when they are few. The window's thread does no more than take the rows in.
class TypingSearch : public QObject {
    Q_OBJECT
public:
    // Told the search outcome's line: "Ricerca in corso ..." while the rows
    // come, then the search summary.
    using Outcome = std::function<void(const QString &text)>;

    TypingSearch(SearchResultsModel &results, Outcome outcome, QObject *parent = nullptr);
    ~TypingSearch() override;

    // Searches `catalogue`, dropping the search under way.
    void start(std::shared_ptr<const Catalogue> catalogue, const SearchQuery &query);
    // Drops the search under way: nothing more of it is shown.
    void cancel();
    // Whether the last search started has not yet shown its count.
    bool busy() const { return busy_; }
    // Waits, at most `ms` milliseconds, for the searching thread to have
    // nothing to do (its last rows may still be on their way to the window).
    bool waitIdle(int ms);

signals:
    // The last search's rows and count are on show.
    void finished();

private:
    struct Request {
        std::uint64_t generation = 0;
        std::shared_ptr<const Catalogue> catalogue;
        SearchQuery query;
    };
    using Rows = std::vector<std::uint32_t>;
    using SharedRows = std::shared_ptr<const Rows>;

    void work();
    void search(const Request &request);
    bool narrows(const Request &request) const;
    bool stale(std::uint64_t generation) const { return generation != generation_.load(); }
    void post(const Request &request, SharedRows rows, bool done);
    void show(const Request &request, SharedRows rows, bool done);

    SearchResultsModel &results_;
    Outcome outcome_;
    std::atomic<std::uint64_t> generation_{0};
    bool busy_ = false;
    std::uint64_t shown_ = 0; // the generation whose rows the list holds, on the window's thread

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Request> next_;
    bool working_ = false;
    bool quit_ = false;

    // The last search made whole, kept by the searching thread.
    std::optional<Request> last_;
    SharedRows lastRows_;
    // The room of each slice's rows, kept by the searching thread.
    std::vector<Rows> sliceRows_;

    std::thread worker_;
};
