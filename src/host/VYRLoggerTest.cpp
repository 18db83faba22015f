/*
 * Sends logLevel commands from the simulated page to a registered logger and compares the exact
 * platform log line each one leaves. Setup registers the class and maps the feature "Console" to
 * it before the container starts, so the commands travel the normal way from service name to
 * class.
 */
#include "host/VYRLogger.h"

#include "host/testing/HostTestFixture.h"

namespace vyr {
namespace {

using testing::ContainerTest;

class LoggerTest : public ContainerTest {
 protected:
  void SetUp() override {
    ContainerTest::SetUp();
    VYRServiceRegistry::shared().add<VYRLogger>("VYRLogger");
    app.config(R"(<feature name="Console"><param name="ios-package" value="VYRLogger"/></feature>)");
    start();
  }
};

TEST_F(LoggerTest, LevelLogWritesTheMessageAloneAndOtherLevelsPrefixIt) {
  struct Row {
    Array arguments;
    std::string line;
  } rows[] = {
      {{Value("LOG"), Value("hello")}, "hello"},
      {{Value("WARN"), Value("hello")}, "WARN: hello"},
      {{Value("log"), Value("hello")}, "log: hello"},
      {{Value("LOG"), Value("100% %@ sure")}, "100% %@ sure"},  // the message is never a format
      {{Value("ERROR")}, "ERROR: (null)"},
      {{Value("LOG"), Value()}, "(null)"},
      {{Value(), Value("hello")}, "(null): hello"},
      {{}, "(null): (null)"},
      // Values that are no text are written as their JSON text.
      {{Value("LOG"), Value(5)}, "5"},
      {{Value("WARN"), Value(Object{{"a", Value(1)}})}, R"(WARN: {"a":1})"},
      {{Value("INFO"), Value(Array{Value(true), Value()})}, "INFO: [true,null]"},
      {{Value(7), Value("x")}, "7: x"},
      // A long level is cut, with its length.
      {{Value(std::string(300, 'L')), Value("x")}, std::string(200, 'L') + "... (300 bytes): x"},
  };
  for (const auto& row : rows) {
    // The log is cleared for each row, so the comparison below also proves that one command writes
    // exactly one line.
    sim->clearLog();
    sendTo("Console", "Console1", "logLevel", row.arguments);
    EXPECT_EQ(sim->logLines(), std::vector<std::string>{row.line});
  }
  // Checked once after the loop, because callbacks collect over all rows: a single answer from any
  // of them would show here.
  EXPECT_TRUE(page().callbacks().empty()) << "the logger sends no answer";
}

}  // namespace
}  // namespace vyr
