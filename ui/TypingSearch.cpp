#include "ui/TypingSearch.h"

#include "catalogue/Catalogue.h"
#include "catalogue/SearchResultsModel.h"
#include "platform/HugePages.h"

#include <algorithm>
#include <chrono>

namespace {

// Songs (or songs of the search before) a slice: a few MB of paths, so that a
// dropped search stops within a few milliseconds.
constexpr std::size_t kSlice = std::size_t(1) << 16;
// Rows enough for any screen: once found, they are shown at once.
constexpr std::size_t kFirstRows = 256;
// A text that extends the one searched before looks among its songs alone
// when they are no more than a sixteenth of the catalogue: a song at a time
// costs more than the pass over the whole block of paths for each of them.
constexpr std::size_t kNarrowShare = 16;

// Whether the query is the plain search of the paths, made as one pass over
// the block of paths.
bool overTheBlock(const Catalogue &catalogue, const SearchQuery &query)
{
    return !query.words && !query.accents && !(query.tags && catalogue.hasTags());
}

bool sameChoices(const SearchQuery &a, const SearchQuery &b)
{
    return a.all == b.all && a.words == b.words && a.accents == b.accents && a.tags == b.tags;
}

} // namespace

TypingSearch::TypingSearch(SearchResultsModel &results, Outcome outcome, QObject *parent)
    : QObject(parent)
    , results_(results)
    , outcome_(std::move(outcome))
    , worker_([this] { work(); })
{
}

TypingSearch::~TypingSearch()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        ++generation_;
    }
    wake_.notify_all();
    worker_.join();
}

void TypingSearch::start(std::shared_ptr<const Catalogue> catalogue, const SearchQuery &query)
{
    busy_ = true;
    const std::lock_guard<std::mutex> lock(mutex_);
    next_ = Request{++generation_, std::move(catalogue), query};
    wake_.notify_one();
}

void TypingSearch::cancel()
{
    busy_ = false;
    const std::lock_guard<std::mutex> lock(mutex_);
    ++generation_;
    next_.reset();
}

bool TypingSearch::waitIdle(int ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return idle_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !working_ && !next_; });
}

void TypingSearch::work()
{
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            working_ = false;
            idle_.notify_all();
            wake_.wait(lock, [this] { return quit_ || next_; });
            if (quit_)
                return;
            request = std::move(*next_);
            next_.reset();
            working_ = true;
        }
        if (!stale(request.generation))
            search(request);
    }
}

// Every song the new text finds is among those the text before found: it
// holds that text (or each of its words) within its own.
bool TypingSearch::narrows(const Request &request) const
{
    if (!last_ || last_->catalogue != request.catalogue || !sameChoices(last_->query, request.query))
        return false;
    const QString &before = last_->query.text;
    // An empty text, or one of blanks alone in words, is no narrower search.
    if (before.isEmpty() || (before.simplified().isEmpty() && request.query.words)
        || !request.query.text.startsWith(before))
        return false;
    return !overTheBlock(*request.catalogue, request.query)
        || lastRows_->size() <= request.catalogue->allCount() / kNarrowShare;
}

void TypingSearch::search(const Request &request)
{
    const Catalogue &catalogue = *request.catalogue;
    const SearchQuery &query = request.query;
    const bool narrowing = narrows(request);
    const bool block = overTheBlock(catalogue, query);
    static const Rows none;
    const Rows &among = narrowing ? *lastRows_ : none;
    const std::size_t items = narrowing ? among.size() : catalogue.allCount();
    const std::size_t slices = (items + kSlice - 1) / kSlice;

    // The slices' rows, their room kept from one search to the next: a
    // common word fills millions, and fresh memory costs a fault a page.
    std::vector<Rows> &found = sliceRows_;
    if (found.size() < slices)
        found.resize(slices);
    for (std::size_t slice = 0; slice < slices; ++slice)
        found[slice].clear();
    const std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[slices]);
    for (std::size_t slice = 0; slice < slices; ++slice)
        done[slice].store(false);
    std::atomic<std::size_t> nextSlice{0};
    const auto searchSlice = [&](std::size_t slice) {
        const std::size_t from = slice * kSlice;
        const std::size_t to = std::min(items, from + kSlice);
        if (!narrowing && block) {
            // Room for every song of the slice: a common word finds most,
            // and the list never grows.
            found[slice].reserve(to - from);
            catalogue.search(query.text, query.all, from, to, found[slice]);
        } else if (!narrowing) {
            found[slice] = searchSongs(catalogue, query, from, to);
        } else {
            SongMatcher matcher(catalogue, query);
            std::copy_if(among.begin() + std::ptrdiff_t(from), among.begin() + std::ptrdiff_t(to),
                         std::back_inserter(found[slice]), [&](std::uint32_t song) { return matcher.matches(song); });
        }
        done[slice].store(true, std::memory_order_release);
    };
    const auto takeSlices = [&] {
        while (!stale(request.generation)) {
            const std::size_t slice = nextSlice++;
            if (slice >= slices)
                return;
            searchSlice(slice);
        }
    };

    // A second thread takes slices as this one does; this one also gathers
    // the rows of the slices done in a row from the first, as they are done,
    // and shows the first of them as soon as there are a screenful.
    std::thread helper;
    if (slices > 1)
        helper = std::thread(takeSlices);
    // Room for a row a song, taken only as the rows fill it.
    Rows rows;
    rows.reserve(items);
    std::size_t gathered = 0; // the slices done in a row from the first
    const auto gather = [&] {
        for (; gathered < slices && done[gathered].load(std::memory_order_acquire); ++gathered) {
            const Rows &part = found[gathered];
            populate(rows.data() + rows.size(), part.size() * sizeof(std::uint32_t));
            rows.insert(rows.end(), part.begin(), part.end());
        }
    };
    bool posted = false;
    while (!stale(request.generation)) {
        const std::size_t slice = nextSlice++;
        if (slice < slices)
            searchSlice(slice);
        gather();
        if (gathered == slices)
            break;
        if (slice >= slices)
            std::this_thread::yield(); // the other thread's last slice is under way
        if (!posted && rows.size() >= kFirstRows) {
            post(request, std::make_shared<const Rows>(rows), false);
            posted = true;
        }
    }
    if (helper.joinable())
        helper.join();
    if (stale(request.generation))
        return;
    auto all = std::make_shared<const Rows>(std::move(rows));
    post(request, all, true);
    last_ = request;
    lastRows_ = std::move(all);
}

void TypingSearch::post(const Request &request, SharedRows rows, bool done)
{
    QMetaObject::invokeMethod(
        this, [this, request, rows, done] { show(request, rows, done); }, Qt::QueuedConnection);
}

void TypingSearch::show(const Request &request, SharedRows rows, bool done)
{
    // Rows of a search dropped since they were found are never shown.
    if (stale(request.generation))
        return;
    const std::size_t count = rows->size();
    if (shown_ == request.generation) {
        results_.extendRows(std::move(rows));
    } else {
        results_.setResultsByBatches(request.catalogue, std::move(rows));
        shown_ = request.generation;
    }
    if (!done) {
        outcome_(QStringLiteral("Ricerca in corso ..."));
        return;
    }
    busy_ = false;
    outcome_(searchSummary(count, request.catalogue->count(request.query.all)));
    emit finished();
}
