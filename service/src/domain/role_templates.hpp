#pragma once
// Roles a small firm starts from: each names the permission keys it holds, chosen by resource
// and action from the keys the routes need, so keys added later fall into place by their names.
// (The base Viewer role is the fourth: it reads the records and holds no confidential pay or HR
// reading key.)
#include <string>
#include <vector>

namespace vessra::role_templates {

struct Template {
  std::string key, name, description;
};

const std::vector<Template>& all();
// The keys of `allKeys` the template holds; empty for an unknown template.
std::vector<std::string> keysOf(const std::string& templateKey, const std::vector<std::string>& allKeys);

}  // namespace vessra::role_templates
