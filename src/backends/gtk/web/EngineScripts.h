#pragma once
// The function body the web view hands the engine for batched evaluation, kept as
// JavaScript in js/engine (where node tests it) and embedded when the build is configured.
namespace vyr::gtk {

// Arguments s, f, c, b, n: see js/engine/batch.js.
extern const char* const kBatchBody;

}  // namespace vyr::gtk
