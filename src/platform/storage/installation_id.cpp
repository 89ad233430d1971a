/*
 * Answers the installation's id from a cache, else from its file, else from 32 fresh random hex
 * digits written back there.
 */
#include "platform/storage/installation_id.h"

#include <fstream>
#include <random>

#include "platform/storage/data_folder.h"

std::string InstallationId::Get() {
  static std::string folder, id;
  // The cache counts only for the folder it was read from, so a changed data folder loads its own
  // id.
  if (folder == DataFolder::Path() && !id.empty()) return id;
  folder = DataFolder::Path();
  std::string path = folder + "/installation_id";
  std::ifstream in(path);
  std::string stored;
  if (in >> stored && stored.size() == 32 && stored.find_first_not_of("0123456789abcdef") == std::string::npos) return id = stored;
  std::random_device device;
  std::uniform_int_distribution<int> digit(0, 15);
  stored.clear();
  for (int i = 0; i < 32; ++i) stored += "0123456789abcdef"[digit(device)];
  std::ofstream(path) << stored << "\n";
  return id = stored;
}
