#pragma once
// Where the desktop Play Games stand-in keeps each account's secret: outside the game's data
// folder, as a phone's platform keeps its signed-in account outside the app's storage, so a
// fresh data folder on the same machine (a new install) signs in to the same account and finds
// its cloud save. The folder is $XDG_CONFIG_HOME/jexaro, else $HOME/.config/jexaro; the file
// "playgames_accounts.json" (account -> secret) is readable by its owner only. Data folders of
// earlier versions kept the file inside them; a secret found there moves out on first use.
// Secrets are never logged.
#include <optional>
#include <string>

class PlayGamesCredential {
 public:
  static std::string Folder();  // empty when neither variable names a folder
  static std::string FilePath();
  // The data folder's own file, where earlier versions kept it.
  static std::string OldFilePath();

  // The secret to sign `account` in with: the kept one, else one moved out of the data folder,
  // else a new one (kept at once).
  static std::string SecretOf(const std::string& account);
  // A different secret the data folder still holds for `account` (kept when the file outside
  // already had one): the one to try when the server refuses the kept secret.
  static std::optional<std::string> OldSecretOf(const std::string& account);
  // The server took `secret` for `account`: it is kept, and the data folder's copy is gone.
  static void Confirm(const std::string& account, const std::string& secret);
};
