#pragma once
// Employer signatures a portfolio applies to the contracts it sends: a signatory's name and
// position, and the drawn signature as a stored PNG. One of them may be the default.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/api_error.hpp"

namespace vessra::signatures {

using nlohmann::json;

struct EmployerSignature {
  std::int64_t id = 0;
  std::int64_t portfolioId = 0;
  std::string name, position;
  bool isDefault = false;
  std::string signaturePath;  // "/uploads/employer_signatures/<name>.png" or ""
  std::string createdAt, updatedAt;
};

struct SignatureFields {
  std::string name, position;
  bool isDefault = false;
};

// With `signature_url`, the public address path of the image ("/public/uploads/...").
json toJson(const EmployerSignature& s);

// The PNG bytes of a "data:image/png;base64,..." address; 422 on `field` for anything else.
std::string decodePngDataUrl(const std::string& dataUrl, const std::string& field);

EmployerSignature require(soci::session& sql, std::int64_t portfolioId, std::int64_t id);
std::optional<EmployerSignature> find(soci::session& sql, std::int64_t portfolioId, std::int64_t id);
// A default signature takes the mark from the others.
EmployerSignature create(soci::session& sql, std::int64_t portfolioId, const SignatureFields& fields,
                         const std::string& signaturePath);
EmployerSignature setDefault(soci::session& sql, std::int64_t portfolioId, std::int64_t id);
// Returns the removed row's image path (for the caller to delete the file after the commit).
std::string remove(soci::session& sql, std::int64_t portfolioId, std::int64_t id);
// {signatures, total}; default first, then newest.
json list(soci::session& sql, std::int64_t portfolioId);

}  // namespace vessra::signatures
