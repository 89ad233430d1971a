#include "platform/sdk/play_games/play_games_credential.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/core/log.h"
#include "platform/json/json.h"
#include "platform/storage/data_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "playgames_accounts.json";
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;  // a few hundred accounts

// The accounts of one file; an absent, oversized or unreadable file holds none.
Value::Record Read(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(path, ec)) return {};
  if (fs::file_size(path, ec) > kMaxFileBytes || ec) {
    Log::Warning("Play Games: " + path + " is not an accounts file; ignoring it");
    return {};
  }
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  Value accounts;
  std::string error;
  if (!Json::Parse(text.str(), accounts, error) || !accounts.IsRecord()) {
    Log::Warning("Play Games: " + path + " is unreadable (" + error + "); ignoring it");
    return {};
  }
  return accounts.AsRecord();
}

// Written whole through a temporary file that only its owner can ever read.
bool Write(const std::string& path, const Value::Record& accounts) {
  std::string part = path + ".part";
  ::unlink(part.c_str());
  int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::string text = Json::Dump(Value(accounts));
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  std::error_code ec;
  if (ok) fs::rename(part, path, ec);
  if (!ok || ec) {
    fs::remove(part, ec);
    return false;
  }
  return true;
}

std::optional<std::string> SecretIn(const Value::Record& accounts, const std::string& account) {
  auto it = accounts.find(account);
  if (it == accounts.end() || !it->second.IsString() || it->second.AsString().empty()) return std::nullopt;
  return it->second.AsString();
}

bool Keep(const std::string& account, const std::string& secret) {
  std::string folder = PlayGamesCredential::Folder();
  if (folder.empty()) {
    Log::Warning("Play Games: neither XDG_CONFIG_HOME nor HOME names a folder; the account of this run is not kept");
    return false;
  }
  std::error_code ec;
  bool made = !fs::exists(folder, ec);
  fs::create_directories(folder, ec);
  if (made && !ec) fs::permissions(folder, fs::perms::owner_all, ec);
  Value::Record accounts = Read(PlayGamesCredential::FilePath());
  accounts[account] = Value(secret);
  if (Write(PlayGamesCredential::FilePath(), accounts)) return true;
  Log::Warning("Play Games: cannot keep the account " + account + " in " + PlayGamesCredential::FilePath());
  return false;
}

void ForgetOld(const std::string& account) {
  std::string old = PlayGamesCredential::OldFilePath();
  Value::Record accounts = Read(old);
  if (accounts.erase(account) == 0) return;
  std::error_code ec;
  if (accounts.empty()) fs::remove(old, ec);
  else Write(old, accounts);
}

std::string NewSecret() {
  std::random_device source;
  static const char* digits = "0123456789abcdef";
  std::string secret;
  for (int i = 0; i < 8; ++i) {
    uint32_t word = source();
    for (int b = 0; b < 8; ++b) secret += digits[(word >> (b * 4)) & 0xf];
  }
  return secret;
}

}  // namespace

std::string PlayGamesCredential::Folder() {
  // Only an absolute path counts, as the XDG convention asks.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/jexaro";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/jexaro";
  return "";
}

std::string PlayGamesCredential::FilePath() {
  std::string folder = Folder();
  return folder.empty() ? "" : folder + "/" + kFileName;
}

std::string PlayGamesCredential::OldFilePath() { return DataFolder::Path() + "/" + kFileName; }

std::string PlayGamesCredential::SecretOf(const std::string& account) {
  if (auto kept = SecretIn(Read(FilePath()), account)) {
    if (SecretIn(Read(OldFilePath()), account) == kept) ForgetOld(account);
    return *kept;
  }
  if (auto old = SecretIn(Read(OldFilePath()), account)) {
    if (Keep(account, *old)) {
      ForgetOld(account);
      Log::Info("Play Games: the account " + account + " now signs in from " + FilePath());
    }
    return *old;
  }
  std::string secret = NewSecret();
  Keep(account, secret);
  return secret;
}

std::optional<std::string> PlayGamesCredential::OldSecretOf(const std::string& account) {
  auto old = SecretIn(Read(OldFilePath()), account);
  if (old && old == SecretIn(Read(FilePath()), account)) return std::nullopt;
  return old;
}

void PlayGamesCredential::Confirm(const std::string& account, const std::string& secret) {
  if (SecretIn(Read(FilePath()), account) != secret && !Keep(account, secret)) return;
  ForgetOld(account);
}
