/*
 * Keeps the employer details that a business uses for payroll, one record per business, and
 * formats them as JSON or as an address line. Reading works before anything has been saved: get
 * then returns a draft with version 0 and a suggested trading name. save starts from that same
 * read and uses the version to choose between inserting and a versioned update, then reads the
 * record back.
 */
#include "domain/payroll_employer.hpp"

#include "core/api_error.hpp"
#include "domain/repository.hpp"
#include "domain/tax_references.hpp"
#include "store/record.hpp"

namespace vessra::payroll_employer {
namespace {

const RecordColumns<Employer>& columns() {
  static const RecordColumns<Employer> c = {{"id", &Employer::id},
                                            {"portfolio_id", &Employer::portfolioId},
                                            {"trading_name", &Employer::tradingName},
                                            {"paye_reference", &Employer::payeReference},
                                            {"sdl_reference", &Employer::sdlReference},
                                            {"uif_reference", &Employer::uifReference},
                                            {"sic_code", &Employer::sicCode},
                                            {"contact_name", &Employer::contactName},
                                            {"contact_phone", &Employer::contactPhone},
                                            {"contact_email", &Employer::contactEmail},
                                            {"version", &Employer::version},
                                            {"created_at", &Employer::createdAt},
                                            {"updated_at", &Employer::updatedAt}};
  return c;
}

// The address columns are read apart: RecordColumns fills direct members only.
struct AddressRow {
  std::string unit, streetNumber, street, suburb, city, postalCode;
};
// Uses the same table as columns(), so get runs a second query and copies the result into the
// nested address.
const RecordColumns<AddressRow>& addressColumns() {
  static const RecordColumns<AddressRow> c = {
      {"address_unit", &AddressRow::unit},     {"address_street_number", &AddressRow::streetNumber},
      {"address_street", &AddressRow::street}, {"address_suburb", &AddressRow::suburb},
      {"address_city", &AddressRow::city},     {"address_postal_code", &AddressRow::postalCode}};
  return c;
}

}  // namespace

// Does not write anything when there is no record; the draft it returns exists in memory only
// until save is called.
Employer get(soci::session& sql, std::int64_t portfolioId) {
  auto found = columns().one(sql, " FROM payroll_employers WHERE portfolio_id = :p", {portfolioId});
  if (!found) {
    Employer e;
    e.portfolioId = portfolioId;
    std::vector<SqlSlot> into(1);
    into[0].kind = SqlSlot::Kind::Text;
    // NULLIF turns an empty trading name into NULL, so COALESCE falls through to the business's
    // name.
    selectInto(sql, "SELECT COALESCE(NULLIF(trading_name, ''), name) FROM portfolios WHERE id = :p", {portfolioId},
               into, [&] { e.tradingName = into[0].text; });
    return e;
  }
  // The values are assigned by position, so their order has to follow the order of the members of
  // the address type.
  if (auto a = addressColumns().one(sql, " FROM payroll_employers WHERE portfolio_id = :p", {portfolioId}))
    found->address = {a->unit, a->streetNumber, a->street, a->suburb, a->city, a->postalCode};
  return *found;
}

// Takes a partial set of fields: the optional ones are added through setIf, and the SDL reference
// and the trading name have rules of their own below.
Employer save(soci::session& sql, std::int64_t portfolioId, std::optional<std::int64_t> version,
              const EmployerFields& f) {
  Employer before = get(sql, portfolioId);
  Columns c;
  c.setIf("trading_name", f.tradingName)
      .setIf("paye_reference", f.payeReference)
      .setIf("uif_reference", f.uifReference);
  c.setIf("sic_code", f.sicCode).setIf("contact_name", f.contactName).setIf("contact_phone", f.contactPhone);
  c.setIf("contact_email", f.contactEmail).setIf("address_unit", f.unit).setIf("address_street_number", f.streetNumber);
  c.setIf("address_street", f.street).setIf("address_suburb", f.suburb).setIf("address_city", f.city);
  c.setIf("address_postal_code", f.postalCode);
  // A non-empty SDL reference wins. Otherwise a given PAYE reference produces one, which also
  // replaces an SDL reference stored earlier. With neither, the column is left out, so sending an
  // empty SDL reference alone does not clear it.
  if (f.sdlReference && !f.sdlReference->empty()) c.set("sdl_reference", *f.sdlReference);
  else if (f.payeReference) c.set("sdl_reference", tax_references::sdlFromPaye(*f.payeReference));
  if (before.version == 0) {
    if (version && *version != 0) throw staleVersion("employer details");
    // Stores the name that get suggested, so the first save does not lose what the user was shown.
    if (!f.tradingName) c.set("trading_name", before.tradingName);
    c.set("portfolio_id", portfolioId);
    insertRecord(sql, "payroll_employers", std::move(c));
  } else {
    // Has to come before the patch, which reads *version and so needs one to be present.
    checkVersion(before.version, version, "employer details");
    applyVersionedPatch(sql, RowRef{"payroll_employers", before.id, portfolioId, "Employer details not found"}, c,
                        *version, "employer details");
  }
  return get(sql, portfolioId);
}

// An employer that was never saved has no update time, which is given as null rather than as an
// empty string.
nlohmann::json toJson(const Employer& e) {
  return {{"trading_name", e.tradingName},
          {"paye_reference", e.payeReference},
          {"sdl_reference", e.sdlReference},
          {"uif_reference", e.uifReference},
          {"sic_code", e.sicCode},
          {"contact_name", e.contactName},
          {"contact_phone", e.contactPhone},
          {"contact_email", e.contactEmail},
          {"address",
           {{"unit", e.address.unit},
            {"street_number", e.address.streetNumber},
            {"street", e.address.street},
            {"suburb", e.address.suburb},
            {"city", e.address.city},
            {"postal_code", e.address.postalCode}}},
          {"version", e.version},
          {"updated_at", e.updatedAt.empty() ? nlohmann::json(nullptr) : nlohmann::json(e.updatedAt)}};
}

// Joins the parts with commas and leaves out empty ones, so no doubled or leading comma appears.
// Street number 12, street Main Road, no unit, suburb Newlands, city Cape Town and code 7700 give
// "12 Main Road, Newlands, Cape Town, 7700".
std::string addressLine(const Address& a) {
  std::string out;
  auto add = [&](const std::string& part) {
    if (part.empty()) return;
    out += (out.empty() ? "" : ", ") + part;
  };
  // Number and street form one part, joined by a space; the unit follows them.
  add(a.streetNumber.empty() ? a.street : a.streetNumber + " " + a.street);
  add(a.unit);
  add(a.suburb);
  add(a.city);
  add(a.postalCode);
  return out;
}

}  // namespace vessra::payroll_employer
