#pragma once
// Small text helpers every layer shares: field names in messages, case folding, the e-mail
// address shape the forms accept.
#include <string>

namespace vessra {

std::string label(const std::string& key);  // "first_name" -> "first name"
bool validEmail(const std::string& s);
std::string lower(std::string s);  // ASCII only

}  // namespace vessra
