// The benchmark's yardstick: cpp-httplib's bare hello endpoint with the service's settings.
#include <httplib.h>

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  // With no argument, or one that atoi cannot read, the port is 0 and the system picks a free one.
  int port = argc > 1 ? std::atoi(argv[1]) : 0;
  httplib::Server server;
  server.set_tcp_nodelay(true);
  server.new_task_queue = [] { return new httplib::ThreadPool(64); };
  server.set_keep_alive_max_count(10000);
  server.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("Hello World!", "text/plain"); });
  // Both ways of binding end in one value: the port in use, or a number not above zero on failure.
  int bound = port > 0 ? (server.bind_to_port("127.0.0.1", port) ? port : -1) : server.bind_to_any_port("127.0.0.1");
  if (bound <= 0) return 1;
  std::cout << "listening on " << bound << std::endl;
  return server.listen_after_bind() ? 0 : 1;
}
