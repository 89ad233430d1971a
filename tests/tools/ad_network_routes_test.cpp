// The services server's answers for the ad networks: the packaged configuration, one set by
// PUT, refused text, and back to the packaged one.
#include <httplib.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "services_server.h"

namespace {

TEST(AdNetworkRoutesTest, TheConfigurationIsThePackagedOneUntilAnotherIsPut) {
  ServicesServer server({JEXARO_SOURCE_DIR "/tools/data", std::nullopt});
  ASSERT_TRUE(server.Start());
  httplib::Client client("127.0.0.1", server.port());
  auto packaged = client.Get("/adnetworks/config");
  // The result is empty when no answer came, so this has to hold before the body is read.
  ASSERT_TRUE(packaged);
  EXPECT_EQ(nlohmann::json::parse(packaged->body)["default"]["fill"], true);

  const std::string noFill = R"({"default": {"fill": false}})";
  auto put = client.Put("/adnetworks/config", noFill, "application/json");
  ASSERT_TRUE(put);
  EXPECT_EQ(put->status, 200);
  // Compares the text itself, not parsed values, so the server has to hand back exactly what was
  // put.
  EXPECT_EQ(client.Get("/adnetworks/config")->body, noFill);

  // An array instead of an object, a truncated object, and 70002 characters that are valid JSON,
  // so only length sets the last apart.
  for (const std::string& bad : std::vector<std::string>{"[1, 2]", "{\"default\": ", std::string(70000, ' ') + "{}"}) {
    auto refused = client.Put("/adnetworks/config", bad, "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400) << bad.substr(0, 20);
  }
  EXPECT_EQ(client.Get("/adnetworks/config")->body, noFill) << "a refused text changes nothing";

  ASSERT_TRUE(client.Delete("/adnetworks/config"));
  // `packaged` was read before the first PUT, so equality shows that DELETE brings that text back.
  EXPECT_EQ(client.Get("/adnetworks/config")->body, packaged->body);
  server.Stop();
}

}  // namespace
