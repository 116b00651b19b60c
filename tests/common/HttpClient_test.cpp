/*
 * Tests the HTTP client in two layers. The first tests feed raw text to ParseHttpResponse and need
 * no network. The later ones send real requests to a server on the local machine and look at both
 * the response and the request the server recorded. The last one follows an exchange through the
 * status hook, which can also end it.
 */
#include <gtest/gtest.h>

#include "TestHttpServer.h"
#include "common/HttpClient.h"

TEST(HttpResponse, ReadsBodiesByLengthChunksOrClose) {
  struct TCase {
    const char* Raw;
    // True when the peer has closed the connection. A body with neither a length nor chunks is
    // complete only then, as the two "until close" cases show.
    bool Closed;
    // False asks for more bytes; what has arrived so far is still returned in the body, such as
    // "hel" out of five bytes.
    bool Complete;
    int Status;
    const char* Body;
  } Cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, true, 200, "hello"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhel", false, false, 200, "hel"},
      {"HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\nhello", false, true, 200, "he"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nA;x=1\r\n0123456789\r\n0\r\n\r\n", false,
       true, 200, "abc0123456789"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n3\r\nab", false, false, 200, "ab"},
      {"HTTP/1.0 200 OK\r\n\r\nuntil close", false, false, 200, "until close"},
      {"HTTP/1.0 200 OK\r\n\r\nuntil close", true, true, 200, "until close"},
      {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 500 Internal\r\nContent-Length: 1\r\n\r\nx", false, true, 500, "x"},
      {"HTTP/1.1 204 No Content\r\n\r\n", false, true, 204, ""},
      {"HTTP/1.1 200 OK\r\nContent-Le", false, false, 0, ""},
      {"", true, true, 0, ""},
  };
  for (const auto& C : Cases) {
    // Deliberately without a start value: the parser has to set it on each call that returns.
    bool Complete;
    const THttpResponse R = ParseHttpResponse(C.Raw, C.Closed, Complete);
    EXPECT_EQ(Complete, C.Complete) << C.Raw;
    EXPECT_EQ(R.Status, C.Status) << C.Raw;
    EXPECT_EQ(R.Body, C.Body) << C.Raw;
  }
}

TEST(HttpResponse, RefusesBrokenOrCutResponses) {
  for (const char* Raw : {"SMTP 220 hello\r\n\r\n", "HTTP/1.1 2x0 OK\r\n\r\n",
                          "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n",
                          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"}) {
    bool Complete;
    EXPECT_THROW(ParseHttpResponse(Raw, false, Complete), EHttpError) << Raw;
  }
  bool Complete;
  // With the connection still open, 3 of 9 bytes would merely be incomplete. Once it is closed
  // nothing more can come, so the same text is an error.
  EXPECT_THROW(ParseHttpResponse("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc", true, Complete), EHttpError);
  EXPECT_THROW(ParseHttpResponse("HTTP/1.1 200 OK\r\nConte", true, Complete), EHttpError);
}

TEST(HttpClient, ExchangesWithALocalServer) {
  TTestHttpServer Server;
  Server.Set("/desc.xml", 200, "<root/>");
  // SetRaw supplies the whole response, so that the chunk framing reaches the client as written
  // here.
  Server.SetRaw("/chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n");
  THttpClient Client;
  const THttpResponse Got = Client.Get(Server.Url("/desc.xml"));
  EXPECT_EQ(Got.Status, 200);
  EXPECT_EQ(Got.Body, "<root/>");
  // Set was given no content type for this path, so text/xml is what the server sends by default.
  EXPECT_EQ(Got.Header("content-type"), "text/xml");
  EXPECT_EQ(Client.Get(Server.Url("/chunked")).Body, "ok");
  EXPECT_EQ(Client.Get(Server.Url("/none")).Status, 404);

  // Nothing is registered for this path, hence the 404. The point is the request that the server
  // records.
  const THttpResponse Posted = Client.Post(Server.Url("/ctl?x=1"), "text/xml", "body", {{"SOAPAction", "\"a#b\""}});
  EXPECT_EQ(Posted.Status, 404);
  const auto Requests = Server.Requests();
  ASSERT_EQ(Requests.size(), 4u);
  // Three Get calls came before, so the Post is at index 3. An extra request above would shift it.
  const TRecordedRequest& P = Requests[3];
  EXPECT_EQ(P.Method, "POST");
  // The query string is part of the target.
  EXPECT_EQ(P.Target, "/ctl?x=1");
  EXPECT_EQ(P.Body, "body");
  EXPECT_EQ(P.Header("Host"), "127.0.0.1:" + std::to_string(Server.Port()));
  EXPECT_EQ(P.Header("Connection"), "close");
  EXPECT_EQ(P.Header("Content-Type"), "text/xml");
  EXPECT_EQ(P.Header("Content-Length"), "4");
  EXPECT_EQ(P.Header("SOAPAction"), "\"a#b\"");
  // A GET carries no length, and looking up an absent header yields an empty string.
  EXPECT_EQ(Requests[0].Header("Content-Length"), "");
}

TEST(HttpClient, ReportsUnusableUrlsAndRefusedConnections) {
  THttpClient Client;
  EXPECT_THROW(Client.Get("ftp://127.0.0.1/"), EHttpError);
  uint16_t Closed;
  {
    // A port that was just free: nobody listens there now.
    TSocket S(TSocket::skTcp);
    // Port 0 lets the system choose a free port, which LocalAddress then reports.
    S.Bind({LoopbackAddress(), 0});
    Closed = S.LocalAddress().Port;
  }
  // Bounds the wait on systems that do not refuse the connection at once.
  Client.TimeoutMs = 5000;
  EXPECT_THROW(Client.Get("http://127.0.0.1:" + std::to_string(Closed) + "/"), EHttpError);
}

TEST(HttpClient, ReportsProgressAndStopsWhenTheHookSaysSo) {
  TTestHttpServer Server;
  const std::string Big(300000, 'b');  // many pieces each way
  Server.Set("/big", 200, Big, "application/octet-stream");
  THttpClient Client;
  size_t Written = 0, Read = 0, Connected = 0, WrittenPieces = 0;
  // Returning true lets the exchange go on. The counters are captured by reference and add up over
  // several calls.
  Client.OnStatus = [&](THttpClient::THttpStatusReason Reason, size_t Bytes) {
    if (Reason == THttpClient::hsConnected) ++Connected;
    if (Reason == THttpClient::hsBytesWritten) Written += Bytes, ++WrittenPieces;
    if (Reason == THttpClient::hsBytesRead) Read += Bytes;
    return true;
  };
  const THttpResponse R = Client.Post(Server.Url("/big"), "application/octet-stream", Big);
  EXPECT_EQ(R.Body, Big);
  EXPECT_EQ(Connected, 1u);
  // More than one report shows that the 300000 bytes are not sent as a single piece.
  EXPECT_GT(WrittenPieces, 1u);
  EXPECT_GT(Written, Big.size());  // the header too
  EXPECT_GT(Read, Big.size());
  ASSERT_EQ(Server.Requests().size(), 1u);
  EXPECT_EQ(Server.Requests()[0].Body, Big);

  // The limit lies below the 300000-byte body, so the same URL that worked before now fails.
  Client.MaxResponseSize = 100000;
  EXPECT_THROW(Client.Get(Server.Url("/big")), EHttpError);
  // Raised to 1048576, above the body size, so that the failures below can come only from the hook
  // and not from the limit.
  Client.MaxResponseSize = 1 << 20;

  for (auto StopAt : {THttpClient::hsConnected, THttpClient::hsBytesWritten, THttpClient::hsBytesRead}) {
    // The hook refuses at exactly one stage per round. A GET has no body, but its header alone is
    // enough to reach hsBytesWritten.
    Client.OnStatus = [&](THttpClient::THttpStatusReason Reason, size_t) { return Reason != StopAt; };
    EXPECT_THROW(Client.Get(Server.Url("/big")), EHttpError) << StopAt;
  }
}
