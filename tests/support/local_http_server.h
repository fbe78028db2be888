// local_http_server.h - a cpp-httplib server on 127.0.0.1 for the services' tests, with the
// answers every outside service must survive, and a record of what it was sent.
//
//   test::LocalHttpServer server;                 // listening on a free port when made
//   server.Url("/good")                           // "http://127.0.0.1:<port>/good"
//   server.Requests()                             // every request so far (method, path, body...)
//
// Routes, for GET and POST alike (each also below itself: /good/api/x answers as /good):
//   /good     200 with Body() (set it with SetBody; "{}" at first)
//   /missing  404      /broken  500 (both with Body(), so a body never reaches a log)
//   /garbage  200 with half a JSON text
//   /huge     200 with 2 MB of 'x'
//   /slow     answers only when the server stops (long after any timeout in a test)
// A port nobody listens on: RefusedUrl(). Handlers run on the server's thread; the record is
// guarded.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

class LocalHttpServer {
 public:
  struct Request {
    std::string method;
    std::string path;
    std::string query;  // the raw target after '?', "" for none
    std::string body;
    std::string contentType;
    std::multimap<std::string, std::string> headers;
  };

  LocalHttpServer() {
    server_.set_tcp_nodelay(true);
    server_.set_keep_alive_timeout(1);
    // "/good" also answers "/good/anything", so a service that appends its own path to a
    // base address lands on the answer its base names.
    const auto route = [this](const std::string& base, auto answer) {
      const std::string path = base + "(/.*)?";
      server_.Get(path, [this, answer](const httplib::Request& q, httplib::Response& r) { Note(q); answer(r); });
      server_.Post(path, [this, answer](const httplib::Request& q, httplib::Response& r) { Note(q); answer(r); });
    };
    route("/good", [this](httplib::Response& r) { r.set_content(Body(), "application/json"); });
    route("/missing", [this](httplib::Response& r) {
      r.status = 404;
      r.set_content(Body(), "application/json");
    });
    route("/broken", [this](httplib::Response& r) {
      r.status = 500;
      r.set_content(Body(), "application/json");
    });
    route("/garbage", [](httplib::Response& r) { r.set_content("{\"ip\": {\"ip\": ", "application/json"); });
    route("/huge", [](httplib::Response& r) { r.set_content(std::string(2u << 20, 'x'), "application/json"); });
    route("/slow", [this](httplib::Response& r) {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait_for(lock, std::chrono::seconds(10), [this] { return stopping_; });
      r.set_content(body_, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    for (int spin = 0; spin < 100000 && !server_.is_running(); ++spin) std::this_thread::yield();
  }
  ~LocalHttpServer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  bool Running() const { return port_ > 0; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  static std::string RefusedUrl() { return "http://127.0.0.1:1/good"; }

  void SetBody(std::string body) {
    std::lock_guard<std::mutex> lock(mutex_);
    body_ = std::move(body);
  }
  std::string Body() {
    std::lock_guard<std::mutex> lock(mutex_);
    return body_;
  }
  std::vector<Request> Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  void Note(const httplib::Request& q) {
    Request request{q.method, q.path, {}, q.body, q.get_header_value("Content-Type"), {}};
    const size_t mark = q.target.find('?');
    if (mark != std::string::npos) request.query = q.target.substr(mark + 1);
    for (const auto& [name, value] : q.headers) request.headers.emplace(name, value);
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(std::move(request));
  }

  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::string body_ = "{}";
  std::vector<Request> requests_;
};

}  // namespace test
