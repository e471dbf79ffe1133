#pragma once
// Runs the real vessra-service on 127.0.0.1 (a free port it picks itself) with a fresh data
// folder and a fresh database of the backend under test, and talks HTTP to it.
#include <httplib.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vessra::test {

using nlohmann::json;

struct Reply {
  int status = 0;
  json body;        // parsed JSON, or null
  std::string raw;  // the body as received
  std::string contentType;
  httplib::Headers headers;
};

// "sqlite" or "postgresql", from VESSRA_TEST_BACKEND.
std::string backend();
// A fresh, empty database target for the backend under test (skips the test when
// PostgreSQL is wanted but absent: check postgresUnavailable() first).
std::string freshDatabase(const std::filesystem::path& folder);
// Non-empty reason when the PostgreSQL backend is wanted but cannot run.
std::string postgresUnavailable();

std::filesystem::path makeTempDir(const std::string& prefix);

class ServiceProcess {
 public:
  struct Options {
    std::map<std::string, std::string> env;
    std::vector<std::string> args;
  };
  ServiceProcess() : ServiceProcess(Options{}) {}
  explicit ServiceProcess(Options options);
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  int port() const { return port_; }
  int pid() const { return pid_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  const std::filesystem::path& folder() const { return folder_; }
  const std::string& database() const { return database_; }
  std::string log() const;

  Reply get(const std::string& path, const std::string& token = "", const httplib::Headers& extra = {});
  Reply send(const std::string& method, const std::string& path, const std::string& body, const std::string& token = "",
             const std::string& contentType = "application/json");
  Reply post(const std::string& path, const json& body, const std::string& token = "") {
    return send("POST", path, body.dump(), token);
  }
  Reply patch(const std::string& path, const json& body, const std::string& token = "") {
    return send("PATCH", path, body.dump(), token);
  }
  Reply del(const std::string& path, const std::string& token = "") { return send("DELETE", path, "", token); }
  Reply multipart(const std::string& method, const std::string& path, const httplib::MultipartFormDataItems& items,
                  const std::string& token = "");
  // Raw request with an unencoded path (for traversal probes).
  Reply rawGet(const std::string& rawPath);
  // Sends `request` (a whole HTTP/1.1 request with Connection: close) over a socket of our
  // own from `sourceIp` (any 127.x.y.z reaches the loopback service) and reads the reply.
  Reply rawExchange(const std::string& request, const std::string& sourceIp = "127.0.0.1") const;
  Reply options(const std::string& path, const httplib::Headers& headers);

 private:
  void waitUntilListening(const std::filesystem::path& logPath);
  std::filesystem::path folder_, dataDir_;
  std::string database_;
  int pid_ = -1;
  int port_ = 0;
};

// Registers a user and returns the sign-in reply's data.
json registerUser(ServiceProcess& s, const std::string& email, const std::string& company = "");
std::string accessToken(const json& signInData);

// Bytes of a small valid PNG of the given size (header only, enough for the type check).
std::string pngBytes(std::uint32_t width = 16, std::uint32_t height = 16);

}  // namespace vessra::test
