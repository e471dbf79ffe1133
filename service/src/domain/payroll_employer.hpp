#pragma once
// The business as an employer: its registration with the revenue service (PAYE and SDL
// references) and the UIF, its SIC code, trading name, payroll contact and physical address.
// One record per business; the tax certificates, the UIF declaration and the UI-19 read it.
#include "store/soci.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace vessra::payroll_employer {

struct Address {
  std::string unit, streetNumber, street, suburb, city, postalCode;
};

struct Employer {
  std::int64_t id = 0, portfolioId = 0;
  std::string tradingName, payeReference, sdlReference, uifReference, sicCode;
  std::string contactName, contactPhone, contactEmail;
  Address address;
  std::int64_t version = 0;  // 0 while nothing has been saved
  std::string createdAt, updatedAt;
};

struct EmployerFields {
  std::optional<std::string> tradingName, payeReference, sdlReference, uifReference, sicCode;
  std::optional<std::string> contactName, contactPhone, contactEmail;
  std::optional<std::string> unit, streetNumber, street, suburb, city, postalCode;
};

// The saved details, or an empty record (version 0) with the business's name as trading name.
Employer get(soci::session& sql, std::int64_t portfolioId);
// The first save names no version (or 0); later saves the version loaded (409 when stale).
// The fields are checked by the caller; an SDL reference left out follows the PAYE reference.
Employer save(soci::session& sql, std::int64_t portfolioId, std::optional<std::int64_t> version,
              const EmployerFields& fields);

nlohmann::json toJson(const Employer& e);
// "12 Main Road, Unit 4, Rosebank, Johannesburg, 2196": the parts present, for documents.
std::string addressLine(const Address& a);

}  // namespace vessra::payroll_employer
