#include "Server.h"

#include <httplib.h>

#include <cstdio>

#include "Context.h"
#include "Demo.h"

namespace kazserver {

namespace {

// Above this the connection is not worth reading at all; between maxBodyBytes and this the
// body is read and dropped so that the program still gets a readable refusal.
constexpr std::size_t kHardBodyLimit = 64u * 1024u * 1024u;

}  // namespace

Server::Server(ServerOptions options)
    : options_(std::move(options)),
      pool_(options_.dbPath),
      dispatcher_(pool_, options_.hashStrength),
      http_(std::make_unique<httplib::Server>()) {
    {
        auto db = pool_.Acquire();
        EnsureSchema(*db);
        if (IsEmpty(*db)) {
            DemoOptions demo;
            demo.today = RequestTime::FromTime(options_.clock()).date;
            demo.scale = options_.demoScale;
            demo.strength = options_.hashStrength;
            FillDemo(*db, demo);
            demoFilled_ = true;
        } else if (options_.demo) {
            std::fprintf(stderr,
                         "kaz-server: %s already holds data; the demo was not loaded (remove the "
                         "file to rebuild it)\n",
                         options_.dbPath.c_str());
        }
    }

    http_->set_payload_max_length(kHardBodyLimit);
    http_->Post("/do-it.php", [this](const httplib::Request& req, httplib::Response& res,
                                     const httplib::ContentReader& reader) {
        std::string reply;
        if (req.is_multipart_form_data()) {
            reply = refusal::kMalformed;
        } else {
            std::string body;
            bool too_large = false;
            reader([&](const char* data, std::size_t length) {
                if (!too_large && body.size() + length > options_.maxBodyBytes) {
                    too_large = true;
                    body.clear();
                    body.shrink_to_fit();
                }
                if (!too_large) body.append(data, length);
                return true;
            });
            reply = too_large ? std::string(refusal::kTooLarge) : Handle(body);
        }
        res.status = 200;
        res.set_content(reply, "text/plain");
    });
    http_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.status == 413) res.set_content(refusal::kTooLarge, "text/plain");
    });
    http_->set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            res.status = 200;
            res.set_content(refusal::kServerError, "text/plain");
        });
}

Server::~Server() {
    if (http_) http_->stop();
}

int Server::Bind(const std::string& host, int port) {
    if (port == 0) return http_->bind_to_any_port(host);
    return http_->bind_to_port(host, port) ? port : -1;
}

void Server::Run() { http_->listen_after_bind(); }

void Server::Stop() { http_->stop(); }

bool Server::IsRunning() const { return http_->is_running(); }

std::string Server::Handle(std::string_view body) {
    return dispatcher_.Handle(body, options_.clock());
}

}  // namespace kazserver
