#pragma once
// Drafting of HR documents and templates. Without a configured language model the service
// drafts deterministically from built-in outlines per document type, filled with the facts
// the request gives (the person, the business, named details). The text is plain: blank lines
// between blocks, **bold** headings; the views convert it to HTML and sanitise it.
#include <nlohmann/json.hpp>
#include <string>

namespace vessra::drafting {

using nlohmann::json;

struct Request {
  std::string documentType;                 // a key such as "contract", "nda", "leave_policy"
  json person = json::object();             // first_name, last_name, role/position, start_date, ...
  json additionalDetails = json::object();  // named details, with company_name
  std::string extraContext;
};

// The drafted text; an unknown type gets a general letter titled after the key.
std::string draft(const Request& request);

// The reply the views read: {content, usage: {total_tokens}, model}.
json reply(const std::string& content);

}  // namespace vessra::drafting
