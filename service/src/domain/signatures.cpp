/*
 * Keeps a portfolio's employer signature rows and checks the drawn image submitted for one.
 * Lookups by id also filter on the portfolio, so an id of another portfolio reads as not found.
 * Creating a signature and marking one as default both end with that lookup, so they return the
 * row as stored. A single default is kept by clearing the portfolio's marks before setting one; no
 * transaction is opened here, so the caller's must hold both steps.
 */
#include "domain/signatures.hpp"

#include "domain/repository.hpp"
#include "domain/wire.hpp"
#include "files/images.hpp"
#include "security/crypto.hpp"
#include "store/record.hpp"

namespace vessra::signatures {
namespace {

// Both find and list read rows through this table, so a field left out of it would keep its
// initial value.
const RecordColumns<EmployerSignature>& columns() {
  static const RecordColumns<EmployerSignature> c = {{"id", &EmployerSignature::id},
                                                     {"portfolio_id", &EmployerSignature::portfolioId},
                                                     {"name", &EmployerSignature::name},
                                                     {"position", &EmployerSignature::position},
                                                     {"is_default", &EmployerSignature::isDefault},
                                                     {"signature_path", &EmployerSignature::signaturePath},
                                                     {"created_at", &EmployerSignature::createdAt},
                                                     {"updated_at", &EmployerSignature::updatedAt}};
  return c;
}

// Clears every row of the portfolio, the one about to be marked included, so it must run before
// the new mark is set.
void clearDefault(soci::session& sql, std::int64_t portfolioId) {
  execute(sql, "UPDATE employer_signatures SET is_default = 0 WHERE portfolio_id = :p", {portfolioId});
}

}  // namespace

json toJson(const EmployerSignature& s) {
  return {{"id", s.id},
          {"portfolio_id", s.portfolioId},
          {"name", s.name},
          {"position", s.position},
          {"is_default", wire::flag(s.isDefault, wire::Flag::Boolean)},
          {"signature_path", s.signaturePath},
          {"signature_url", s.signaturePath.empty() ? json(nullptr) : json("/public" + s.signaturePath)},
          {"created_at", s.createdAt},
          {"updated_at", s.updatedAt}};
}

std::string decodePngDataUrl(const std::string& dataUrl, const std::string& field) {
  const std::string prefix = "data:image/png;base64,";
  if (dataUrl.rfind(prefix, 0) != 0) throw invalidField(field, "The signature must be a PNG image.");
  // Standard base64 as the URL-safe alphabet, which the one decoder reads.
  std::string text;
  text.reserve(dataUrl.size() - prefix.size());
  for (std::size_t i = prefix.size(); i < dataUrl.size(); ++i) {
    char c = dataUrl[i];
    // Padding ends the copy: "+/8=" reaches the decoder as "-_8".
    if (c == '=') break;
    text += c == '+' ? '-' : c == '/' ? '_' : c;
  }
  std::string bytes;
  // The declared type proves nothing, so the decoded bytes must be recognised as a PNG too. The
  // order matters: decoding fills `bytes`, and the extension is read only once sniff has found a
  // type.
  if (!crypto::base64UrlDecode(text, bytes) || !images::sniff(bytes) || images::sniff(bytes)->extension != "png")
    throw invalidField(field, "The signature must be a PNG image.");
  return bytes;
}

std::optional<EmployerSignature> find(soci::session& sql, std::int64_t portfolioId, std::int64_t id) {
  return columns().one(sql, " FROM employer_signatures WHERE id = :id AND portfolio_id = :p", {id, portfolioId});
}

EmployerSignature require(soci::session& sql, std::int64_t portfolioId, std::int64_t id) {
  return requireRow(find(sql, portfolioId, id), "Employer signature not found");
}

EmployerSignature create(soci::session& sql, std::int64_t portfolioId, const SignatureFields& fields,
                         const std::string& signaturePath) {
  // Checked before any write, so a refused create leaves the current default in place.
  if (fields.name.empty()) throw invalidField("name", "Name required");
  if (fields.isDefault) clearDefault(sql, portfolioId);
  Columns values;
  values.set("portfolio_id", portfolioId).set("name", fields.name).set("position", fields.position);
  values.set("is_default", sqlValue(fields.isDefault)).set("signature_path", signaturePath);
  return require(sql, portfolioId, insertRecord(sql, "employer_signatures", std::move(values)));
}

EmployerSignature setDefault(soci::session& sql, std::int64_t portfolioId, std::int64_t id) {
  // Stops an unknown id before clearDefault, which would otherwise take the mark from the current
  // default.
  require(sql, portfolioId, id);
  clearDefault(sql, portfolioId);
  applyPatch(sql, RowRef{"employer_signatures", id, portfolioId, "Employer signature not found"},
             Columns().set("is_default", sqlValue(true)));
  return require(sql, portfolioId, id);
}

std::string remove(soci::session& sql, std::int64_t portfolioId, std::int64_t id) {
  // The path is read first, as it goes with the row. Removing the default marks no other signature
  // in its place.
  auto s = require(sql, portfolioId, id);
  deleteRecord(sql, RowRef{"employer_signatures", id, portfolioId, "Employer signature not found"});
  return s.signaturePath;
}

json list(soci::session& sql, std::int64_t portfolioId) {
  return wire::listReply(
      "signatures",
      columns().all(sql, " FROM employer_signatures WHERE portfolio_id = :p ORDER BY is_default DESC, id DESC",
                    {portfolioId}));
}

}  // namespace vessra::signatures
