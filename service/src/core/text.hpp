#pragma once
// Small text helpers every layer shares: field names in messages, case folding, the e-mail
// address shape the forms accept.
#include <string>

namespace vessra {

std::string label(const std::string& key);  // "first_name" -> "first name"
bool validEmail(const std::string& s);
std::string lower(std::string s);  // ASCII only

// A phone number as it is stored: digits with a leading "+" country code. A South African
// number written the local way ("082 123 4567", "082-123-4567") becomes "+27821234567";
// spaces, dashes and brackets are dropped. Other text is returned as it was, for the caller's
// check to refuse.
std::string internationalPhone(const std::string& typed);

// An address a page may link to: http or https only. A bare host ("example.co.za/shop") gets
// "https://"; anything else ("javascript:…", "data:…", spaces) returns "" for the caller to refuse.
std::string webAddress(const std::string& typed);

}  // namespace vessra
