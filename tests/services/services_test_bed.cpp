#include "services/services_test_bed.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/storage/data_folder.h"
#include "platform/sdk/facebook/facebook_sdk.h"
#include "platform/sdk/play_games/play_games_platform.h"
#include "platform/sdk/twitter/twitter_kit.h"
#include "platform/core/engine.h"
#include "platform/http/network_reachability.h"
#include "platform/core/log.h"
#include "platform/native/native_functionalities.h"
#include "platform/storage/prefs.h"
#include "platform/core/scene_manager.h"
#include "platform/ui/toast.h"
#include "scenes/base_scene.h"
#include "scenes/login_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/startup_scene.h"
#include "services/game_constants_velmora.h"
#include "support/ad_networks.h"

namespace {
// Binding to port 0 lets the kernel pick a free port, which getsockname then reads back in network
// byte order. The caller owns the returned descriptor; on -1 the port is left as it was.
int BoundLoopbackSocket(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}
}  // namespace

void ResetStandIns() {
  PlayGamesPlatform::Reset();
  FacebookSdk::Reset();
  TwitterKit::Reset();
}

// The port is bound but never listened on, then released, so a connection to it finds no listener.
// If no socket could be bound, the result is 0.
int ClosedPort() {
  int port = 0;
  int fd = BoundLoopbackSocket(port);
  if (fd >= 0) close(fd);
  return port;
}

SilentListener::SilentListener() {
  fd_ = BoundLoopbackSocket(port_);
  // Nothing calls accept: the kernel completes up to about 16 waiting connections by itself, and
  // the client is then left waiting for a reply.
  if (fd_ >= 0) listen(fd_, 16);
}

SilentListener::~SilentListener() {
  if (fd_ >= 0) close(fd_);
}

// The old data folder is read in the initializer list, before the body replaces it with the
// temporary one.
ServicesTestBed::ServicesTestBed() : closedPort_(ClosedPort()), previousDataFolder_(DataFolder::Path()) {
  Engine::Get().Reset();
  ResetAdNetworks();
  Prefs::DeleteAll();
  // A returning player, whom the start-up menu ad greets; a new player's tutorial comes first.
  Prefs::SetInt("IsTutorialDone", 1);
  Log::SetEcho(false);
  Toast::Clear();
  NativeFunctionalities::Reset();
  Network::OverrideReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
  DataFolder::Set(data_.path());
  GameConstants_Velmora::ApplicationVersion = "1.0.0";
  std::filesystem::create_directories(served_.path() + "/config");
  // The Play Games and social accounts of the real server.
  for (const char* folder : {"playgames", "social", "avatars", "exit"})
    std::filesystem::copy(std::string(JEXARO_SOURCE_DIR "/tools/data/") + folder, served_.path() + "/" + folder,
                          std::filesystem::copy_options::recursive);
  ResetStandIns();
}

ServicesTestBed::~ServicesTestBed() {
  // Game objects are torn down before the server stops and before the addresses and folders they
  // use are changed.
  Engine::Get().Reset();
  ResetAdNetworks();
  if (server_) server_->Stop();
  NativeFunctionalities::Reset();
  ResetStandIns();
  Network::OverrideReachability(std::nullopt);
  SetServicesAddress("");
  GameConstants_Velmora::ApplicationVersion = "1.0.0";
  DataFolder::Set(previousDataFolder_);
  Prefs::DeleteAll();
}

void ServicesTestBed::Serve(const std::string& name, const std::string& text) { ServeFile("config/" + name + ".json", text); }

void ServicesTestBed::ServeFile(const std::string& relativePath, const std::string& bytes) {
  // The path must be relative: joining an absolute one would discard the served folder and write
  // elsewhere.
  std::filesystem::path path = std::filesystem::path(served_.path()) / relativePath;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

bool ServicesTestBed::StartServer(std::optional<std::string> fixedTime) {
  server_ = std::make_unique<ServicesServer>(ServicesServer::Settings{served_.path(), std::move(fixedTime)});
  // Port 0 takes any free port, so beds in parallel processes don't collide; base() gives the
  // address.
  return server_->Start("127.0.0.1", 0);
}

std::string ServicesTestBed::base() const {
  return server_ ? server_->BaseURL() : "http://127.0.0.1:" + std::to_string(closedPort_);
}

std::string ServicesTestBed::GameDataPath() const { return data_.path() + "/GameData.dat"; }

void ServicesTestBed::StartRoad(const std::string& baseURL) {
  // The address must be set before the scene loads, since its objects may use it from their first
  // frame. The single step at the end lets tests reach PluginManager::Instance as soon as this
  // returns.
  SetServicesAddress(baseURL.empty() ? base() : baseURL);
  SceneManager::Register("Startup", 0, BuildStartupScene);
  SceneManager::Register("BaseScene", 1, BuildBaseScene);
  SceneManager::Register("Menu", 2, BuildMenuScene);
  SceneManager::Register("Login", 6, BuildLoginScene);
  SceneManager::LoadScene("Startup");
  Engine::Get().Step(1);
}

bool ServicesTestBed::RunUntil(const std::function<bool()>& done, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    Engine::Get().Step(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The condition is checked once more after the deadline, so a result produced by the last step
  // still counts.
  return done();
}

bool ServicesTestBed::RunUntilClosingAds(const std::function<bool()>& done, double seconds) {
  return RunUntil(
      [&] {
        // The ad is closed before the condition is tested, so a road that waits for the ad can
        // move on in the next step.
        if (AdService::Get().showing()) AdService::Get().Close();
        return done();
      },
      seconds);
}

bool ServicesTestBed::RunUntilScene(const std::string& scene, double seconds) {
  return RunUntilClosingAds([&] { return SceneManager::ActiveSceneName() == scene; }, seconds);
}
