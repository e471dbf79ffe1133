#pragma once
// Work management: projects and tasks, and the body fields both read the same way.
#include <cstdint>
#include <optional>
#include <string>

#include "http/request.hpp"
#include "http/route_table.hpp"

namespace vessra {

void registerProjectRoutes(RouteTable& routes);
void registerTaskRoutes(RouteTable& routes);
void registerTimeRoutes(RouteTable& routes);
void registerRecurringTaskRoutes(RouteTable& routes);

// An id a record may also be without: absent = unchanged, null (or 0) = none, else the id.
std::optional<std::optional<std::int64_t>> readOptionalId(FieldReader& f, const std::string& key);
// A date that may be cleared: absent = unchanged, null or "" = cleared ("").
std::optional<std::string> readClearableDate(FieldReader& f, const std::string& key);
// A whole percentage 0 to 100.
std::optional<std::int64_t> readPercentage(FieldReader& f, const std::string& key);

}  // namespace vessra
