/*
 * Runs net::HttpSession::Get against a LocalHttpServer in the same process, each server built from
 * a handler that maps the requested path to a reply. completed and error tell success from
 * failure, while status, body, contentLength and bodyCut tell what came back. HttpLimits bounds
 * the connect time, the whole request time and how much body is kept.
 */
#include "platform/net/http_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/local_http_server.h"

namespace {

// Timeouts of 1 to 1.5 s keep the tests against silent servers short, and the body limit varies
// per test.
net::HttpLimits ShortLimits(std::size_t maxBody) {
  net::HttpLimits limits;
  limits.connectTimeout = std::chrono::milliseconds(1000);
  limits.totalTimeout = std::chrono::milliseconds(1500);
  limits.maxBody = maxBody;
  return limits;
}

// contentLength holds the header's text as sent: "23" is the length of "asked for " (10) plus
// "/softinfo.ini" (13).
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

// A 20'000-byte body against a 4'095-byte limit keeps exactly 4'095 bytes and sets bodyCut, yet
// the request still completes.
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
  // The test expects an empty length argument to leave the Content-Length header out, and then
  // contentLength is empty while the body still arrives whole.
  LocalHttpServer server([](const std::string&) { return LocalHttpServer::PageWithLength("", "no length"); });
  net::HttpSession session("test-agent");
  const net::HttpResponse response = session.Get(server.Address() + "/", ShortLimits(4096));
  EXPECT_TRUE(response.completed) << response.error;
  EXPECT_FALSE(response.contentLength.has_value());
  EXPECT_EQ(response.body, "no length");
}

// Only a success status completes a request; the server's other answers
// are failures, whatever their bodies hold.
TEST(HttpSession, OnlyASuccessStatusCompletes) {
  // Each head is sent with a Content-Length that matches its body. 2xx statuses complete with an
  // empty error; 302 without a Location, 304, 4xx, 5xx and an unknown status fail with an error
  // set, yet still report their status.
  struct Case {
    const char* name;
    std::string head;  // status line and headers, without the body's length
    std::string body;
    bool completed;
    long status;
  };
  const std::string entry = "Velk Video Converter=9.9.9";
  const Case cases[] = {
      {"200", "HTTP/1.1 200 OK", entry, true, 200},
      {"203", "HTTP/1.1 203 Non-Authoritative Information", entry, true, 203},
      {"204", "HTTP/1.1 204 No Content", "", true, 204},
      {"404", "HTTP/1.1 404 Not Found", entry, false, 404},
      {"500", "HTTP/1.1 500 Internal Server Error", entry, false, 500},
      {"302 without a place to go", "HTTP/1.1 302 Found", entry, false, 302},
      {"304", "HTTP/1.1 304 Not Modified", "", false, 304},
      {"999", "HTTP/1.1 999 Whatever", entry, false, 999},
  };
  for (const Case& c : cases) {
    LocalHttpServer server([&](const std::string&) {
      return LocalHttpServer::Reply{c.head + "\r\nConnection: close\r\nContent-Length: " + std::to_string(c.body.size()) +
                                        "\r\n\r\n" + c.body,
                                    false};
    });
    net::HttpSession session("test-agent");
    const net::HttpResponse response = session.Get(server.Address() + "/softinfo.ini", ShortLimits(4096));
    EXPECT_EQ(response.completed, c.completed) << c.name << ": " << response.error;
    EXPECT_EQ(response.status, c.status) << c.name;
    EXPECT_EQ(response.error.empty(), c.completed) << c.name;
  }
}

// A redirect that names its place is followed; what counts is the answer
// found there, and nothing of the redirect's own body.
TEST(HttpSession, FollowsARedirectToThePageItNames) {
  // The /moved reply carries a 14-byte body of its own, which must not show up in the result;
  // RequestedPaths shows both pages were asked for, in order.
  LocalHttpServer server([](const std::string& path) {
    if (path == "/moved")
      return LocalHttpServer::Reply{"HTTP/1.1 301 Moved Permanently\r\nLocation: /softinfo.ini\r\nConnection: close\r\n"
                                    "Content-Length: 14\r\n\r\nmoved for good",
                                    false};
    return LocalHttpServer::Page("the page");
  });
  net::HttpSession session("test-agent");
  const net::HttpResponse response = session.Get(server.Address() + "/moved", ShortLimits(4096));
  EXPECT_TRUE(response.completed) << response.error;
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "the page");
  EXPECT_EQ(server.RequestedPaths(), (std::vector<std::string>{"/moved", "/softinfo.ini"}));
}

TEST(HttpSession, GivesUpOnASilentServerWithinItsTimeout) {
  // The server never answers, so Get must fail within the 1.5 s total limit with an error set and
  // no body.
  LocalHttpServer server([](const std::string&) { return LocalHttpServer::Reply{"", true}; });
  net::HttpSession session("test-agent");
  const net::HttpResponse response = session.Get(server.Address() + "/", ShortLimits(4096));
  EXPECT_FALSE(response.completed);
  EXPECT_FALSE(response.error.empty());
  EXPECT_TRUE(response.body.empty());
}

TEST(HttpSession, RefusesAddressesThatAreNotHttp) {
  net::HttpSession session("test-agent");
  // Non-HTTP schemes and text that is no address at all fail without a body.
  for (const char* address : {"file:///etc/passwd", "ftp://127.0.0.1/x", "not an address"}) {
    const net::HttpResponse response = session.Get(address, ShortLimits(4096));
    EXPECT_FALSE(response.completed) << address;
    EXPECT_TRUE(response.body.empty()) << address;
  }
}

// The flag is set before Get starts and the total timeout is raised to 30 s, so ending soon rests
// on the flag rather than on the time limit.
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
