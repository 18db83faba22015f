/*
 * Frames messages with the broker protocol's own encoder, strips the length and decodes the body
 * again, to pin the round trip and the refusal of malformed bodies.
 */
#include "backends/gtk/web/BrokerProtocol.h"

#include <gtest/gtest.h>

namespace vyr::gtk::broker {
namespace {

// Reader starts after the length, so the four bytes are checked against the size of the rest, then
// dropped.
std::string bodyOf(const std::string& framed) {
  std::uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(framed[i])) << (8 * i);
  EXPECT_EQ(n, framed.size() - 4);
  return framed.substr(4);
}

TEST(BrokerProtocol, RequestSurvivesTheTripWithLargeAndEmptyHeaders) {
  // 70000 needs three of the four length bytes, and the empty value is a zero length with no bytes
  // after it.
  RequestMessage m{0x123456789abcdefULL, 7, "file:///!tandle_exec", {{"rc", "5"}, {"cmds", std::string(70000, 'x')}, {"vc", ""}}};
  std::string body = bodyOf(encodeRequest(m));
  Reader r(body);
  ASSERT_EQ(r.type(), kRequest);
  auto back = decodeRequest(r);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->id, m.id);
  EXPECT_EQ(back->pageId, 7u);
  EXPECT_EQ(back->uri, m.uri);
  EXPECT_EQ(back->headers, m.headers);
}

TEST(BrokerProtocol, CutOrPaddedMessagesAreRefused) {
  std::string body = bodyOf(encodeRequest({1, 2, "https://example.org/", {{"User-Agent", "x (42)"}}}));
  // The cuts fall inside the last header value, one byte into the page id (1 type byte, 8 of the
  // id, 1 more), and right after the type.
  for (std::size_t cut : {body.size() - 1, std::size_t{10}, std::size_t{1}}) {
    Reader r(std::string_view(body).substr(0, cut));
    r.type();
    EXPECT_FALSE(decodeRequest(r)) << "cut at " << cut;
  }
  std::string padded = body + "!";
  Reader r(padded);
  r.type();
  EXPECT_FALSE(decodeRequest(r));
  // A header count far beyond what the message holds.
  std::string lying = bodyOf(Writer(kRequest).u64(1).u64(2).text("a:b").u32(0xFFFFFFFF).finish());
  // Decoding stops at the first name it cannot read, so the count alone never makes the header
  // list grow.
  Reader l(lying);
  l.type();
  EXPECT_FALSE(decodeRequest(l));
}

}  // namespace
}  // namespace vyr::gtk::broker
