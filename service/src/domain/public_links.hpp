#pragma once
// The links to an invoice's payment page and a quote's answer page that go to clients. A link
// is valid for a lifetime after its document was made or last sent; sending renews it.
#include "store/soci.hpp"

#include <cstdint>
#include <string>

namespace vessra::public_links {

enum class Kind { Invoice, Quote };

// Once at start (VESSRA_PUBLIC_LINK_DAYS); 60 days unless set.
void setLifetimeDays(int days);

// Whether the link of the invoice or quote `id` is still valid now.
bool live(soci::session& sql, Kind kind, std::int64_t id);

// The document was sent again: its link is valid for a whole lifetime from now.
void renew(soci::session& sql, Kind kind, std::int64_t portfolioId, std::int64_t id);

}  // namespace vessra::public_links
