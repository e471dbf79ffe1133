#pragma once
// A client's statement of account as a PDF (A4, cairo + pango): the business and the client,
// the open invoices or the period's movements, and the ageing of what is owed.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "domain/customer_statements.hpp"

namespace vessra::pdf {

std::string customerStatementPdf(const customer_statements::Statement& s, const nlohmann::json& portfolio,
                                 const std::filesystem::path& dataDir);

}  // namespace vessra::pdf
