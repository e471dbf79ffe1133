#pragma once
// Document templates of a portfolio: policy templates (with a free-text policy type) and
// contract templates (with a default page orientation). Bodies are sanitised on every write.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vessra::templates {

using nlohmann::json;

enum class Kind { Policy, Contract };
const char* kindName(Kind kind);  // "policy", "contract"

struct Template {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::string kind, title, bodyHtml, policyType, defaultOrientation;
  std::string createdAt, updatedAt;
  std::int64_t version = 1;
};

struct TemplateFields {
  std::optional<std::string> title, bodyHtml, policyType, defaultOrientation;
};

json toJson(const Template& t);  // with `body` beside `body_html` for older readers

Template require(soci::session& sql, std::int64_t portfolioId, Kind kind, std::int64_t id);
// A title is required (422).
Template create(soci::session& sql, std::int64_t portfolioId, Kind kind, TemplateFields fields);
// 409 when the template has changed since the editor loaded `version`.
Template update(soci::session& sql, std::int64_t portfolioId, Kind kind, std::int64_t id,
                std::optional<std::int64_t> version, TemplateFields fields);
void remove(soci::session& sql, std::int64_t portfolioId, Kind kind, std::int64_t id);
// {templates, total}; newest first.
json list(soci::session& sql, std::int64_t portfolioId, Kind kind);

}  // namespace vessra::templates
