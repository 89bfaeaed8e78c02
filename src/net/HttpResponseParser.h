// Incremental reader of one HTTP/1.x response: fed bytes as they arrive, it keeps the body
// whatever the status (an error page is delivered as it came). Qt-free so it tests without a
// socket.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class HttpResponseParser {
  public:
    enum class State { Headers, Body, Done, Failed };

    // Appends received bytes; the body grows in place (no copies of what came before).
    void Feed(std::string_view data);
    // The peer closed the connection: ends a body read "until close", fails a short one.
    void FinishAtClose();

    State state() const { return state_; }
    bool Done() const { return state_ == State::Done; }
    bool Failed() const { return state_ == State::Failed; }
    const std::string& Error() const { return error_; }
    int Status() const { return status_; }
    std::string& Body() { return body_; }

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

    State state_ = State::Headers;
    Framing framing_ = Framing::UntilClose;
    ChunkStep chunkStep_ = ChunkStep::Size;
    std::string head_;  // status line and headers until the blank line
    std::string line_;  // chunk size line or trailer line being collected
    std::string body_;
    std::string error_;
    std::size_t remaining_ = 0;  // bytes left in the body (Length) or in the chunk (Chunked)
    int status_ = 0;
};
