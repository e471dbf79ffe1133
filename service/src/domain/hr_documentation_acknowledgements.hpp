#pragma once
// The employee's side of an HR document: the public page behind the acknowledgement link,
// and the acknowledgement itself (recorded once, with its time, by one conditional update).
#include "store/soci.hpp"

#include <nlohmann/json.hpp>
#include <string>

namespace vessra::hr_documentation {

using nlohmann::json;

// {document: {kind, title, body_html, employee_name, business_name, acknowledged_at}}.
// 404 "Acknowledgement link not found"; 410 when expired and not yet acknowledged.
json readByToken(soci::session& sql, const std::string& token);

// Records the acknowledgement (`name` as typed, else the employee's name) and tells the
// portfolio's owners and admins. 404 unknown link, 409 already acknowledged, 410 expired.
// Replies as readByToken.
json acknowledge(soci::session& sql, const std::string& token, const std::string& name);

}  // namespace vessra::hr_documentation
