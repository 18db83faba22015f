#pragma once
// The function bodies the web view hands the engine for batched evaluation, kept as
// JavaScript in js/engine (where node tests them) and embedded when the build is configured.
namespace vyr::gtk {

// Arguments s, f, c, n: see js/engine/batch.js.
extern const char* const kBatchBody;
// Arguments f, a: see js/engine/call.js.
extern const char* const kCallBody;

}  // namespace vyr::gtk
