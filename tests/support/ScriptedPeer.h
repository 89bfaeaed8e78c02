// An HTTP server inside the test process that answers from a script and records what was posted.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FormCodec.h"

namespace httplib {
class Server;
}

class ScriptedPeer {
  public:
    ScriptedPeer();
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    std::string Address() const;   // "127.0.0.1:PORT"
    void Queue(std::string body);  // answer the next request with this body (HTTP 200, text/plain)
    void QueueClose();             // next request: drop the connection without an answer
    void QueueHang();  // next request: never answer (released when the peer is destroyed)
    // Next request: these exact bytes go out as the whole answer, then the connection closes
    // (malformed answers, bodies cut short, hand-made framing).
    void QueueRaw(std::string bytes);
    // Next request: this body with the given status (error pages).
    void QueueStatus(int status, std::string body);
    // Next request: this body in chunked transfer encoding, chunks of at most chunkSize bytes;
    // with pauseBeforeEndMs, the closing chunk is held back that long after the body (the
    // client has then read every byte of the body before the answer ends).
    void QueueChunked(std::string body, std::size_t chunkSize, int pauseBeforeEndMs = 0);
    // Next request: the first `upTo` bytes of this body in chunks, then the connection closes
    // without the closing chunk (a transfer that breaks off).
    void QueueChunkedCutShort(const std::string& body, std::size_t upTo);

    std::vector<form::Fields> Posted() const;  // every posted form, in order, fields in body order
    form::Fields LastPosted() const;           // empty if none
    std::vector<std::string> Paths() const;    // request paths, e.g. "/do-it.php"
    std::vector<std::string> Bodies() const;   // raw request bodies, in order
    void Clear();                              // forget queue and records

  private:
    enum class Kind { Body, Close, Hang, Raw, Chunked };
    struct Answer {
        Kind kind = Kind::Body;
        int status = 200;
        std::string bytes;
        std::size_t chunkSize = 0;
        int pauseMs = 0;
    };
    Answer NextAnswer();

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool releasing_ = false;
    std::deque<Answer> answers_;
    std::vector<form::Fields> posted_;
    std::vector<std::string> paths_;
    std::vector<std::string> bodies_;
};

// Points SysValues at the peer: SysServer = peer.Address(), SysDevice "DEV00001",
// SysUserID "ADMIN   ", SysPassword "SECRET  ", SysLevel "S".
void UsePeer(const ScriptedPeer& peer);
