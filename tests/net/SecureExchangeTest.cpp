// The program against the reference server over HTTPS: the certificate is verified against the
// CA file named in the settings, and a failed verification fails at the connecting stage.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Demo.h"
#include "ServerRequest.h"
#include "Settings.h"
#include "SysValues.h"
#include "TestServer.h"

namespace {

// The start of the reply when the connection fails; the tests match it as a prefix because the
// library's own error words follow it.
const char* const kConnectFailure = "NAKError Connecting.....";

// Reads a whole file as one string, because the server takes its certificate and key as PEM text,
// not as paths.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

kazserver::TestServerOptions Secure() {
    kazserver::TestServerOptions options;
    options.caFile = KAZ_TEST_TLS_DIR "/ca.pem";
    options.configure = [](kazserver::ServerOptions& server) {
        server.tlsCertPem = ReadText(KAZ_TEST_TLS_DIR "/server.pem");
        server.tlsKeyPem = ReadText(KAZ_TEST_TLS_DIR "/server-key.pem");
    };
    return options;
}

class SecureExchange : public ::testing::Test {
  protected:
    // Every request made here carries the test server's device and the system credentials, each
    // padded to eight characters.
    void SetUp() override {
        SysValuesData& values = SysValues();
        values.SysDevice = kazserver::kTestDevice;
        values.SysUserID = "SYSTEM  ";
        values.SysPassword = "SYS123  ";
    }
    // Clearing the CA file keeps one test's trust setting from reaching the next; the untrusted
    // case relies on the system store alone.
    void TearDown() override { settings::SetTlsCaFileForTesting(""); }

    static std::string Login(const std::string& address) {
        return SendRequest(address, "do-it.php", ServerRequest("LogMeIn"));
    }
};

// The server's own address and localhost with its port both verify against the named CA file, and
// a listing after the login begins with ACK.
TEST_F(SecureExchange, TheProgramLogsInOverHttpsWithTheNamedCaFile) {
    kazserver::TestServer server(Secure());
    settings::SetTlsCaFileForTesting(KAZ_TEST_TLS_DIR "/ca.pem");
    EXPECT_EQ(Login("https://" + server.Address()), "999S");
    EXPECT_EQ(Login("https://localhost:" + std::to_string(server.Port())), "999S");
    EXPECT_EQ(SendRequest("https://" + server.Address(), "do-it.php", ServerRequest("ListHouses"))
                  .substr(0, 3),
              "ACK");
}

TEST_F(SecureExchange, AnUntrustedCertificateFailsAtConnectingWithTheLibrarysWords) {
    kazserver::TestServer server(Secure());
    // The system's store does not hold the test CA.
    const std::string reply = Login("https://" + server.Address());
    EXPECT_TRUE(StartsWith(reply, kConnectFailure)) << reply;
    // A reply more than five characters longer than the prefix shows that the library's
    // explanation was appended.
    EXPECT_GT(reply.size(), std::string(kConnectFailure).size() + 5) << reply;
    // A CA file that did not sign the server's certificate fails the same way.
    settings::SetTlsCaFileForTesting(KAZ_TEST_TLS_DIR "/server.pem");
    const std::string other = Login("https://" + server.Address());
    EXPECT_TRUE(StartsWith(other, kConnectFailure)) << other;
}

// Plain http logs in while no CA file is set. https to the plain server fails at connecting even
// with the test CA named, and plain http to the TLS server gets a reply starting with NAK.
TEST_F(SecureExchange, PlainHttpStaysTheDefaultAndTheTwoDoNotMix) {
    kazserver::TestServer plain;
    EXPECT_EQ(Login(plain.Address()), "999S");
    settings::SetTlsCaFileForTesting(KAZ_TEST_TLS_DIR "/ca.pem");
    EXPECT_TRUE(StartsWith(Login("https://" + plain.Address()), kConnectFailure));
    kazserver::TestServer secure(Secure());
    EXPECT_TRUE(StartsWith(Login(secure.Address()), "NAK"));
}

}  // namespace
