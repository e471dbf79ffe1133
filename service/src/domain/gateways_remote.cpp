/*
 * Makes one blocking HTTP request per call on a fresh libcurl handle. The reply body is gathered
 * chunk by chunk through a write callback, and the status is read only once the transfer has
 * succeeded.
 */
#include "domain/gateways_remote.hpp"

#include <curl/curl.h>

namespace vessra::gateways::remote {
namespace {

constexpr std::size_t kMaxReplyBytes = 256 * 1024;

std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
  auto* out = static_cast<std::string*>(target);
  // libcurl takes a count other than the one it passed as a write error, so an oversized reply
  // ends as status 0 with an empty body, not as a truncated one.
  if (out->size() + size * count > kMaxReplyBytes) return 0;  // aborts the transfer
  out->append(data, size * count);
  return size * count;
}

}  // namespace

Reply send(const std::string& method, const std::string& url, const std::string& body, const Headers& headers) {
  Reply reply;
  CURL* curl = curl_easy_init();
  if (!curl) return reply;
  curl_slist* list = nullptr;
  for (const auto& [name, value] : headers) list = curl_slist_append(list, (name + ": " + value).c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  if (method != "GET") {
    // libcurl keeps this pointer without copying, so `body` must outlive the perform call.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 15L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 5L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  // An HTTP 4xx or 5xx still counts as CURLE_OK, so its status and body reach the caller.
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  else reply.body.clear();
  curl_slist_free_all(list);
  curl_easy_cleanup(curl);
  return reply;
}

}  // namespace vessra::gateways::remote
