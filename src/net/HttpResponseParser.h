// Incremental reader of one HTTP/1.x response: fed bytes as they arrive, it keeps the body
// whatever the status (an error page is delivered as it came). Qt-free so it tests without a
// socket.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class HttpResponseParser {
  public:
    enum class State { Headers, Body, Done, Failed };

    // The body is written into `into`, over what it held (its room kept, its old bytes never
    // part of the body): a buffer kept from the last large reply is filled again without fresh
    // memory.
    explicit HttpResponseParser(std::string into = {});
    ~HttpResponseParser();
    HttpResponseParser(const HttpResponseParser&) = delete;
    HttpResponseParser& operator=(const HttpResponseParser&) = delete;

    // Appends received bytes; the body grows in place (no copies of what came before).
    void Feed(std::string_view data);
    // Body bytes the framing allows to be read straight into the body now (0 while a head or a
    // chunk's size line is being read: those go through Feed).
    std::size_t DirectRoom() const;
    // Reads at most `most` (and at most DirectRoom()) body bytes straight into the body with
    // read(where, count), which returns the bytes it wrote, 0 for none now, or below 0 at the
    // end of the stream or on an error. Returns what read returned; -2 when nothing was asked.
    template <class Read>
    long long ReadDirect(std::size_t most, Read&& read) {
        const std::size_t count = std::min(most, DirectRoom());
        if (count == 0) return -2;
        char* where = BodySpace(count);
        const long long got = read(where, count);
        BodyWritten(count, got > 0 ? static_cast<std::size_t>(got) : 0);
        return got;
    }
    // The peer closed the connection: ends a body read "until close", fails a short one.
    void FinishAtClose();

    State state() const { return state_; }
    bool Done() const { return state_ == State::Done; }
    bool Failed() const { return state_ == State::Failed; }
    const std::string& Error() const { return error_; }
    int Status() const { return status_; }
    // The body, to be read or taken: no page of it is touched behind the caller's back after.
    std::string& Body() {
        StopPagesAhead();
        body_.resize(length_);
        return body_;
    }
    // The body, taken; a short one that came into a long reply's room is copied out of it and
    // the room kept for the next long reply.
    std::string TakeBody();
    // The caller expects a long body (a report's): it goes into the room kept for one from its
    // first byte, rather than growing as a short one's would first.
    void ExpectLongBody() { expectLong_ = true; }
    // The body received so far; it is not moved while the answer is read, a large one's pages
    // are faulted in ahead of the bytes on a second thread.
    std::string_view BodySoFar() const { return std::string_view(body_.data(), length_); }
    // True once the body has all the room it will take: it is not moved again while read.
    bool BodyStays() const { return stays_; }

    // A large reply's buffer, no longer needed (a window's previous reply): kept, pages and
    // all, for the next large reply to be read into. Smaller buffers are let go.
    static void KeepForNextReply(std::string buffer);
    static std::size_t SpareCapacity();
    // Where no buffer is kept yet, makes one with pages present for a reply of about that many
    // bytes, on a second thread, so that the first large reply too is read into memory already
    // there. Nothing where that much memory is not plainly free.
    static void PrepareSpare(std::size_t bytes);

    // A body this long or longer is a long one (a report's): its room is kept for the next.
    static constexpr std::size_t kLongBody = std::size_t{4} << 20;
    // Largest body accepted; a longer one fails rather than exhausting memory.
    static constexpr std::size_t kMaxBody = std::size_t{1} << 30;

  private:
    enum class Framing { Length, Chunked, UntilClose };
    enum class ChunkStep { Size, Data, DataEnd, Trailer };

    void Fail(std::string message);
    std::size_t FeedHeaders(std::string_view data);
    bool ParseHead(std::string_view head);
    void FeedBody(std::string_view data);
    std::size_t FeedChunked(std::string_view data);
    bool AppendBody(std::string_view data);
    void StartBodyOrFinish();
    // Room for `count` more body bytes at the end of the body; BodyWritten keeps the `used`
    // of them that were written and takes them from the framing.
    char* BodySpace(std::size_t count);
    void BodyWritten(std::size_t count, std::size_t used);
    // Appends bytes already received (a head's or a chunk line's read took them).
    void CopyToBody(const char* data, std::size_t count);
    // Makes the body's capacity at least `bytes`, advised for large pages when large.
    void Reserve(std::size_t bytes);
    // Faults in the large body's fresh pages ahead of the bytes being written, on a second
    // thread, so that the reading thread only copies into them.
    class PagesAhead;
    void StartPagesAhead(std::size_t limit);
    void StopPagesAhead();

    State state_ = State::Headers;
    Framing framing_ = Framing::UntilClose;
    ChunkStep chunkStep_ = ChunkStep::Size;
    std::string head_;  // status line and headers until the blank line
    std::string line_;  // chunk size line or trailer line being collected
    // The body's bytes are its first length_; what lies past them up to its size is room
    // written before (a kept buffer's), which a read overwrites without clearing it first.
    std::string body_;
    std::size_t length_ = 0;
    bool expectLong_ = false;
    std::string error_;
    std::size_t remaining_ = 0;  // bytes left in the body (Length) or in the chunk (Chunked)
    int status_ = 0;
    bool stays_ = false;
    std::unique_ptr<PagesAhead> ahead_;
};
