/*
 * Builds the text of an HR document from a request without calling any outside service. draft()
 * turns the request's JSON into a table of marker values, picks the outline for the document type,
 * fills its sections one by one, then appends the named details, the free context and the
 * signature block. The outline table is shared and never changes, so draft() works on its own
 * copy. reply() wraps finished text in the shape the views read.
 */
#include "domain/drafting.hpp"

#include <cctype>
#include <map>
#include <vector>

namespace vessra::drafting {
namespace {

// The pointers refer to string literals, so a copy is cheap and its text cannot dangle. draft()
// reads a null title as "no outline matched" and empty sections as "use the general ones".
struct Outline {
  const char* title;
  std::vector<const char*> sections;  // "**Heading**\ntext" blocks with {field} markers
};

// {name}, {first_name}, {role}, {department}, {start_date}, {amount}, {address}, {email},
// {company}, {client_company} come from the request; unknown markers stay as they are.
const std::map<std::string, Outline>& outlines() {
  // Built on the first call and only read afterwards. The keys must equal the document type
  // exactly. employment_contract has no sections here because draft() borrows those of "contract";
  // that key must therefore stay, or at() would throw.
  static const std::map<std::string, Outline> o = {
      {"contract",
       {"Employment Contract",
        {"This contract of employment is entered into between {company} (\"the Employer\") and {name} (\"the "
         "Employee\").",
         "**1. Position**\nThe Employee is appointed as {role} in the {department} department, starting on "
         "{start_date}.",
         "**2. Remuneration**\nThe Employee will be paid {amount}, subject to statutory deductions (PAYE and UIF).",
         "**3. Working hours and leave**\nWorking hours and leave follow the Basic Conditions of Employment Act and "
         "the Employer's policies.",
         "**4. Termination**\nEither party may end this contract by giving written notice as the Act requires.",
         "**5. Confidentiality**\nThe Employee keeps the Employer's business information confidential during and "
         "after employment."}}},
      {"employment_contract", {"Employment Contract", {}}},
      {"offer_letter",
       {"Offer Letter",
        {"Dear {first_name},", "{company} is pleased to offer you the position of {role}, starting on {start_date}.",
         "Your remuneration will be {amount}. This offer is subject to the signing of an employment contract.",
         "Please confirm your acceptance by signing this letter."}}},
      {"termination_letter",
       {"Termination Letter",
        {"Dear {first_name},",
         "This letter confirms that your employment with {company} as {role} ends on the date stated below, in "
         "line with the notice required by your contract and the Labour Relations Act.",
         "Any outstanding remuneration and leave pay will be paid with your final salary."}}},
      {"warning_letter",
       {"Written Warning",
        {"Dear {first_name},",
         "**Subject: Written warning**\nThis letter is a formal written warning from {company} to you, {name}, "
         "employed as {role}, about the conduct or performance described below.",
         "**What happened**\nThe incident or shortfall, with its date, is set out in the details below. It falls "
         "short of the standard {company} expects and of its disciplinary code.",
         "**What is expected**\nYou are expected to correct this at once and to keep to the standard from now on. "
         "Support or training you need can be discussed with your manager.",
         "**Consequences**\nThis warning stays on your record for six months. Any further offence of a similar "
         "kind in that time may lead to a final written warning or further disciplinary action, after a fair "
         "hearing as the Labour Relations Act requires.",
         "**Your rights**\nYou may respond to this warning in writing, and a copy of your response will be kept "
         "with it. Signing it confirms that you received it, not that you agree with it."}}},
      {"promotion_letter",
       {"Promotion Letter",
        {"Dear {first_name},", "{company} is pleased to confirm your promotion. Congratulations on this step.",
         "The new terms apply from the effective date stated below."}}},
      {"probation_completion",
       {"Probation Completion",
        {"Dear {first_name},",
         "We confirm that you have completed your probation as {role} with {company}. Your appointment is now "
         "permanent."}}},
      {"service_agreement",
       {"Service Agreement",
        {"This agreement is entered into between {company} (\"the Provider\") and {client_company} (\"the "
         "Client\").",
         "**1. Services**\nThe Provider will deliver the services described below.",
         "**2. Fees**\nThe Client pays the agreed fees within the agreed payment terms.",
         "**3. Term**\nThis agreement runs until the services are delivered or either party ends it in writing."}}},
      {"nda",
       {"Non-Disclosure Agreement",
        {"This agreement is entered into between {company} and {client_company}.",
         "**1. Confidential information**\nEach party keeps the other's confidential information secret and uses "
         "it only for the purpose of their business relationship.",
         "**2. Duration**\nThese obligations continue for two years after the relationship ends."}}},
  };
  return o;
}

// Anything but a string or a number (null, a boolean, a list, an object) counts as absent and
// gives "". Numbers are written as JSON, so 25000 becomes "25000" with no currency sign. The
// contains() test has to come first, because operator[] on a const json is undefined for a missing
// key.
std::string text(const json& j, const char* key) {
  if (!j.is_object() || !j.contains(key)) return "";
  const json& v = j[key];
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return v.dump();
  return "";
}

// The order of the keys is their priority, and an empty string counts as missing: role "" with
// position "Clerk" gives "Clerk".
std::string firstOf(const json& j, std::initializer_list<const char*> keys) {
  for (const char* k : keys)
    if (auto v = text(j, k); !v.empty()) return v;
  return "";
}

// Turns a key into a heading: "leave_policy" becomes "Leave Policy". Letters after the first of a
// word keep their case.
std::string titleOf(const std::string& key) {
  std::string out;
  bool start = true;
  for (char c : key) {
    if (c == '_') {
      out += ' ';
      start = true;
    } else {
      // toupper is undefined for negative values, which a plain char can hold for bytes beyond
      // ASCII, hence the cast to unsigned char.
      out += start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      start = false;
    }
  }
  return out;
}

// The search resumes after the inserted value, so a value holding its own marker cannot loop for
// ever: with company "{company} Ltd" at position 0 it goes on from position 13. An empty value
// simply removes the marker.
std::string fill(std::string s, const std::map<std::string, std::string>& values) {
  for (const auto& [key, value] : values) {
    std::string marker = "{" + key + "}";
    for (auto at = s.find(marker); at != std::string::npos; at = s.find(marker, at + value.size()))
      s.replace(at, marker.size(), value);
  }
  return s;
}

}  // namespace

// The values come first, then the outline and title, because the sections can only be filled once
// {doc} is known.
std::string draft(const Request& r) {
  const json& p = r.person;
  std::string first = text(p, "first_name"), last = text(p, "last_name");
  std::string company = text(r.additionalDetails, "company_name");
  // Missing facts get wording that still reads well, such as "Dear Sir or Madam,". The space in
  // the full name is added only when both parts are present. The client company is also looked up
  // in the person object, falling back to the first name.
  std::map<std::string, std::string> values = {
      {"first_name", first.empty() ? "Sir or Madam" : first},
      {"name", (first + (first.empty() || last.empty() ? "" : " ") + last)},
      {"role", firstOf(p, {"role", "position"})},
      {"department", text(p, "department")},
      {"start_date", firstOf(p, {"start_date", "hire_date"})},
      {"amount", firstOf(p, {"amount", "salary"})},
      {"address", text(p, "address")},
      {"email", text(p, "email")},
      {"company", company.empty() ? "[Company Name]" : company},
      {"client_company", firstOf(p, {"company", "first_name"})},
  };
  if (values["name"].empty()) values["name"] = "the Employee";

  // A copy, since its sections may be replaced below while the shared table stays as it is.
  Outline outline{nullptr, {}};
  auto found = outlines().find(r.documentType);
  if (found != outlines().end()) outline = found->second;
  // Templates named differently share an outline.
  if (r.documentType == "employment_contract") outline.sections = outlines().at("contract").sections;
  // Only an unknown type has a null title, and its heading is then made from the key.
  std::string title = outline.title ? outline.title : titleOf(r.documentType);
  // Has to follow the borrowing of the contract sections, otherwise an employment contract would
  // get this general text.
  if (outline.sections.empty())
    outline.sections = {"{company} issues this {doc} to {name}.",
                        "**Purpose**\nThis document sets out what {company} expects and what applies from the date "
                        "below.",
                        "**Application**\nIt applies to every employee of {company}, whatever their role."};
  values["doc"] = title;

  // The square-bracket placeholders never pass through fill(), so they reach the reader as
  // written, to be completed by hand.
  std::string out = "**" + title + "**\n\n[Company Letterhead]\n[Company Address]\n\n[Date]";
  for (const char* section : outline.sections) out += "\n\n" + fill(section, values);
  if (r.additionalDetails.is_object()) {
    std::string details;
    // Lists the top-level details in key order, so notice_days 30 gives "Notice Days: 30". Values
    // that are not strings appear as JSON. The two skipped keys are used elsewhere in the text.
    for (const auto& [key, value] : r.additionalDetails.items()) {
      if (key == "company_name" || key == "extra_context") continue;
      std::string v = value.is_string() ? value.get<std::string>() : value.dump();
      details += "\n" + titleOf(key) + ": " + v;
    }
    // Each entry starts with its own line break, so the first one lands below the heading; with no
    // entries the heading is left out too.
    if (!details.empty()) out += "\n\n**Details**" + details;
  }
  // The raw details text repeats the details already listed; only its extra_context line is new.
  std::string context = text(r.additionalDetails, "extra_context");
  if (!context.empty()) out += "\n\n" + context;
  // Takes company and name from the table, so the signature lines show the same fallbacks as the
  // body.
  out += "\n\nSigned for " + values["company"] + ":\n\n______________________\n\nSigned by " + values["name"] +
         ":\n\n______________________";
  return out;
}

// No language model runs here, so the token count is always zero.
json reply(const std::string& content) {
  return {{"content", content}, {"usage", {{"total_tokens", 0}}}, {"model", "built-in"}};
}

}  // namespace vessra::drafting
