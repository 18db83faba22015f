// What the host's codecs cost beside the bare library work they rest on. Each benchmark times the
// host's path (the reported time) and, interleaved with it on the same input, the bare path;
// the counters give both in microseconds and their ratio "host/bare".
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/Json.h"
#include "host/VYRInvokedUrlCommand.h"
#include "host/VYRPluginResult.h"

namespace {

using Clock = std::chrono::steady_clock;

// Takes a steady-clock start, so a change of the system's wall clock during a run cannot distort a
// reading.
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Commands as a page sends them: watches, device queries, console lines, a picture request with
// options, now and then a byte buffer.
std::string batchText(std::size_t minimumLength) {
  // Builds one JSON array by hand. The length is tested before each entry, so the text passes
  // minimumLength by less than one entry and its closing bracket; a minimum of 0 or 1 gives "[]".
  // The text must stay valid JSON, because batchToCommands dereferences the parsed batch
  // unchecked.
  std::string text = "[";
  for (int i = 0; text.size() < minimumLength; ++i) {
    if (i > 0) text += ',';
    std::string id = std::to_string(i);
    switch (i % 5) {
      case 0: text += "[\"Geolocation" + id + "\",\"Geolocation\",\"getLocation\",[true,10000,0]]"; break;
      case 1: text += "[\"Device" + id + "\",\"Device\",\"getDeviceInfo\",[]]"; break;
      // A null callback id marks a command that expects no answer. The doubled backslash leaves a
      // JSON escape in the text, so both parsers have a character to decode.
      case 2: text += "[null,\"Console\",\"logLevel\",[\"LOG\",\"button pressed: f\\u00fcr den Versand " + id + "\"]]"; break;
      case 3: text += "[\"Camera" + id + "\",\"Camera\",\"takePicture\",[50,0,1,1024,768,0,true,false,{\"x\":0,\"y\":0}]]"; break;
      case 4:
        text += "[\"Sharing" + id + "\",\"Sharing\",\"share\",[{\"VYRType\":\"ArrayBuffer\",\"data\":"
                "\"iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk\"},\"caption\"]]";
        break;
    }
  }
  return text + "]";
}

// Reports the host's time alone: the bare parse runs in the same iteration but reaches only the
// counters. Alternating the two lets a slow spell of the machine fall on both sides.
void batchToCommands(benchmark::State& state) {
  const std::string text = batchText(static_cast<std::size_t>(state.range(0)));
  // Lives outside the loop, so the buffers it grew for the first parse serve the later ones.
  simdjson::dom::parser bareParser;
  double hostSeconds = 0, bareSeconds = 0;
  std::size_t commands = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    std::optional<vyr::Array> batch = vyr::commandBatchFromJson(text);
    // Reset in each iteration, so the counter shows the commands of one batch and not their sum
    // over the run.
    commands = 0;
    // Moves each entry out of the batch, which is not read again. Each command is destroyed at the
    // end of its step, so freeing it is timed too.
    for (vyr::Value& entry : *batch) commands += vyr::VYRInvokedUrlCommand::commandFromJson(std::move(entry)).has_value();
    batch.reset();  // freeing the records is part of their cost
    double host = secondsSince(start);
    state.SetIterationTime(host);
    hostSeconds += host;

    start = Clock::now();
    simdjson::dom::element root;
    benchmark::DoNotOptimize(bareParser.parse(text).get(root));
    bareSeconds += secondsSince(start);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["commands"] = static_cast<double>(commands);
  state.counters["host_us"] = hostSeconds / iterations * 1e6;
  state.counters["bare_simdjson_us"] = bareSeconds / iterations * 1e6;
  // The ratio of the summed times: 30 ms of host against 10 ms bare gives 3, however many
  // iterations ran.
  state.counters["host/bare"] = hostSeconds / bareSeconds;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
// Without manual time the library would report the whole loop body, bare parse included. The
// second size is 1,048,576 characters.
BENCHMARK(batchToCommands)->Name("BatchTextToCommands/chars")->Arg(5000)->Arg(1 << 20)->UseManualTime();

// A thousand answers of the kinds services send: positions, texts, lists, numbers, flags.
std::vector<std::shared_ptr<const vyr::VYRPluginResult>> thousandResults() {
  using vyr::VYRCommandStatus;
  using vyr::VYRPluginResult;
  std::vector<std::shared_ptr<const VYRPluginResult>> results;
  // The five kinds take turns, giving 200 results of each; the integers carry the Error status.
  for (int i = 0; i < 1000; ++i) {
    switch (i % 5) {
      case 0:
        results.push_back(VYRPluginResult::messageAsDictionary(
            VYRCommandStatus::Ok, vyr::Object{{"latitude", 59.3293 + i * 1e-6}, {"longitude", 18.0686}, {"altitude", 28.5},
                                              {"accuracy", 5.0}, {"heading", nullptr}, {"timestamp", 1700000000000LL + i}}));
        break;
      case 1: results.push_back(VYRPluginResult::messageAsString(VYRCommandStatus::Ok, "file:///tmp/veyra_photo_" + std::to_string(i) + ".jpg")); break;
      // The last element contains quotation marks, which the encoder has to escape.
      case 2: results.push_back(VYRPluginResult::messageAsArray(VYRCommandStatus::Ok, vyr::Array{"wifi", 1, 2.5, true, "\"quoted\""})); break;
      case 3: results.push_back(VYRPluginResult::messageAsInt(VYRCommandStatus::Error, i)); break;
      case 4: results.push_back(VYRPluginResult::messageAsBool(VYRCommandStatus::Ok, i % 2 == 0)); break;
    }
  }
  return results;
}

// Shared body of the two result benchmarks. The encoder is a template parameter, so the lambda is
// called directly, without the indirect call of a std::function. The results are built once,
// before timing, and only read afterwards.
template <typename HostEncode>
void resultsToText(benchmark::State& state, HostEncode hostEncode) {
  const auto results = thousandResults();
  double hostSeconds = 0, bareSeconds = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    for (const auto& result : results) benchmark::DoNotOptimize(hostEncode(*result));
    double host = secondsSince(start);
    state.SetIterationTime(host);
    hostSeconds += host;

    start = Clock::now();
    // The bare side encodes just the message, without status or callback id. The dereference
    // relies on thousandResults giving every result a message.
    for (const auto& result : results) benchmark::DoNotOptimize(vyr::encodeJson(*result->message()));
    bareSeconds += secondsSince(start);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["host_us"] = hostSeconds / iterations * 1e6;
  state.counters["bare_encode_us"] = bareSeconds / iterations * 1e6;
  state.counters["host/bare"] = hostSeconds / bareSeconds;
}

void resultsArgumentsAsJSON(benchmark::State& state) {
  resultsToText(state, [](const vyr::VYRPluginResult& result) { return result.argumentsAsJSON(); });
}
BENCHMARK(resultsArgumentsAsJSON)->Name("ThousandResults/argumentsAsJSON")->UseManualTime();

// All thousand results take the success path here, those with the Error status too, under one
// fixed callback id.
void resultsSuccessCallbacks(benchmark::State& state) {
  resultsToText(state, [](const vyr::VYRPluginResult& result) { return result.toSuccessCallbackString("Geolocation42"); });
}
BENCHMARK(resultsSuccessCallbacks)->Name("ThousandResults/toSuccessCallbackString")->UseManualTime();

}  // namespace

// Expands to main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
