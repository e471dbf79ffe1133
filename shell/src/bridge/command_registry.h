#pragma once
// The commands the page may invoke through the bridge. A command name not registered here is
// refused by the bridge with an error.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <map>

namespace vessra::shell {

// How a command answers the page: exactly one of resolve or reject, once. Both may be called from
// any thread; the bridge delivers the answer on the user-interface thread.
struct CommandReply {
  std::function<void(const QJsonValue& result)> resolve;
  std::function<void(const QString& error)> reject;
};

// Called on the user-interface thread. Long work must move off it and answer through the reply.
using CommandHandler = std::function<void(const QJsonObject& args, CommandReply reply)>;

class CommandRegistry {
 public:
  void add(const QString& name, CommandHandler handler) { handlers_[name] = std::move(handler); }

  const CommandHandler* find(const QString& name) const {
    auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : &it->second;
  }

 private:
  std::map<QString, CommandHandler> handlers_;
};

}  // namespace vessra::shell
