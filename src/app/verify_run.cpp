/*
 * Checks one recorded run by simulating it again and prints the outcome as a JSON verdict on
 * standard output. The order matters: a data folder is claimed, the preference store opens inside
 * it, and the recording is decoded before the engine is touched. A shared ramp file yields two
 * parts, the replay and the ramp it was driven on, and the ramp goes to the verifier as a file in
 * that folder. Each way out after the claim closes the store and releases the folder.
 */
#include "app/verify_run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "front_end/language/language_handler.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/json/json.h"
#include "platform/replay/replay_file.h"
#include "platform/replay/shared_ramp_file.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/prefs.h"
#include "replay/run_verifier.h"
#include "run/ramp_layout.h"
#include "scenes/scene_list.h"

namespace {

// Failures ahead of the re-run end here, so a caller still reads one JSON line and gets status 2
// in it and as the exit code.
int Refuse(const std::string& reason) {
  RunVerdict v;
  v.status = 2;
  v.reason = reason;
  std::cout << v.Json() << std::endl;
  return 2;
}

// A folder of its own for the re-run, removed afterwards, unless the caller named one.
struct ScratchFolder {
  std::string path;
  bool own = false;
  ~ScratchFolder() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (own && !path.empty()) std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

int RunVerify(const Options& o) {
  ScratchFolder folder;
  if (o.dataDir.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "jexaro-verify-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so the pattern then holds the real path.
    // Ownership is set only after success.
    if (!mkdtemp(pattern.data())) return Refuse("no folder for the re-run");
    folder.path = pattern;
    folder.own = true;
  } else {
    folder.path = o.dataDir;
  }
  std::string error;
  if (!DataFolder::Claim(folder.path, error)) return Refuse(error);
  // The re-run's choices are written in its own store; a store that cannot open still re-runs.
  Prefs::Open(DataFolder::Path());

  ReplayRecording run;
  std::string rampFile;
  if (SharedRampFile::IsSharedRampPath(o.verify)) {
    std::vector<uint8_t> ramp, replay;
    // The comma operator runs left to right: close, release, then the refusal, whose status is
    // returned.
    if (!SharedRampFile::Load(o.verify, ramp, replay, error)) return Prefs::Close(), DataFolder::Release(), Refuse(error);
    if (!ReplayFile::Decode(replay, run, error)) return Prefs::Close(), DataFolder::Release(), Refuse(o.verify + ": " + error);
    rampFile = DataFolder::Path() + "/verified_ramp.json";
    std::ofstream(rampFile, std::ios::binary).write(reinterpret_cast<const char*>(ramp.data()), std::streamsize(ramp.size()));
  } else if (!ReplayFile::Load(o.verify, run, error)) {
    Prefs::Close();
    DataFolder::Release();
    return Refuse(error);
  }
  if (!rampFile.empty()) {
    std::string why;
    // Parsing the ramp here turns a bad one into a refusal with its reason before any simulation
    // starts.
    if (RampLayout::LoadFile(rampFile, why).IsNull()) return Prefs::Close(), DataFolder::Release(), Refuse(why);
  }

  Engine& engine = Engine::Get();
  RegisterScenes();
  LanguageHandler::Install();
  RunVerdict verdict = RunVerifier::Verify(run, rampFile);
  std::cout << verdict.Json() << std::endl;
  Log::Info("Verify " + o.verify + ": " + (verdict.verified ? "agrees" : verdict.reason));
  engine.Reset();
  Prefs::Close();
  DataFolder::Release();
  return verdict.status;
}
