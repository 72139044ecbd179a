#include "platform/net/http_session.h"

#include <gtest/gtest.h>

#include "tests/support/local_http_server.h"

namespace {

net::HttpLimits ShortLimits(std::size_t maxBody) {
  net::HttpLimits limits;
  limits.connectTimeout = std::chrono::milliseconds(1000);
  limits.totalTimeout = std::chrono::milliseconds(1500);
  limits.maxBody = maxBody;
  return limits;
}

TEST(HttpSession, FetchesABodyWithItsLengthHeaderAndPath) {
  LocalHttpServer server([](const std::string& path) { return LocalHttpServer::Page("asked for " + path); });
  ASSERT_FALSE(server.Address().empty());
  net::HttpSession session("test-agent");
  const net::HttpResponse response = session.Get(server.Address() + "/softinfo.ini", ShortLimits(4096));
  EXPECT_TRUE(response.completed) << response.error;
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "asked for /softinfo.ini");
  ASSERT_TRUE(response.contentLength.has_value());
  EXPECT_EQ(*response.contentLength, "23");
  EXPECT_FALSE(response.bodyCut);
}

TEST(HttpSession, KeepsNoMoreThanTheLimitAndSaysItCut) {
  const std::string big(20000, 'x');
  LocalHttpServer server([&](const std::string&) { return LocalHttpServer::Page(big); });
  net::HttpSession session("test-agent");
  const net::HttpResponse response = session.Get(server.Address() + "/", ShortLimits(4095));
  EXPECT_TRUE(response.completed) << response.error;
  EXPECT_EQ(response.body.size(), 4095u);
  EXPECT_TRUE(response.bodyCut);
}

TEST(HttpSession, ReportsAMissingLengthHeaderAsNone) {
  LocalHttpServer server([](const std::string&) { return LocalHttpServer::PageWithLength("", "no length"); });
  net::HttpSession session("test-agent");
  const net::HttpResponse response = session.Get(server.Address() + "/", ShortLimits(4096));
  EXPECT_TRUE(response.completed) << response.error;
  EXPECT_FALSE(response.contentLength.has_value());
  EXPECT_EQ(response.body, "no length");
}

TEST(HttpSession, GivesUpOnASilentServerWithinItsTimeout) {
  LocalHttpServer server([](const std::string&) { return LocalHttpServer::Reply{"", true}; });
  net::HttpSession session("test-agent");
  const net::HttpResponse response = session.Get(server.Address() + "/", ShortLimits(4096));
  EXPECT_FALSE(response.completed);
  EXPECT_FALSE(response.error.empty());
  EXPECT_TRUE(response.body.empty());
}

TEST(HttpSession, RefusesAddressesThatAreNotHttp) {
  net::HttpSession session("test-agent");
  for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1/x", "not an address"}) {
    const net::HttpResponse response = session.Get(address, ShortLimits(4096));
    EXPECT_FALSE(response.completed) << address;
    EXPECT_TRUE(response.body.empty()) << address;
  }
}

TEST(HttpSession, ACancelledRequestEndsWithoutAPage) {
  LocalHttpServer server([](const std::string&) { return LocalHttpServer::Reply{"", true}; });
  net::HttpSession session("test-agent");
  std::atomic<bool> cancel{true};
  net::HttpLimits limits = ShortLimits(4096);
  limits.totalTimeout = std::chrono::milliseconds(30000);
  const net::HttpResponse response = session.Get(server.Address() + "/", limits, &cancel);
  EXPECT_FALSE(response.completed);
}

}  // namespace
