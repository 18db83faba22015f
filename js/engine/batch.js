// The body of the function the WebKitGTK web view calls for a batch of scripts (embedded in the
// backend at build time; arguments arrive as named values):
//   s  the plain scripts, a dictionary keyed by position (the engine passes numbers, texts and
//      dictionaries, no lists)
//   f  the page functions the calls name, a dictionary of expressions keyed by index
//   c  the calls as the JSON text of [position, function index, arguments] entries, in order; a
//      call with long arguments as [position, function index], its arguments' JSON text in b
//   b  those arguments' texts, a dictionary keyed by position
//   n  how many scripts the batch holds
// Each entry runs by itself, in order, in its own try/catch, so that a throwing one gives ""
// and does not stop the next; plain scripts run in global scope. The answers go back as the
// JSON text of one list of texts.
const fn = [];
for (const k in f) {
  try {
    fn[+k] = (0, eval)(f[k]);
  } catch (e) {}
}
const calls = JSON.parse(c);
let ci = 0;
const r = new Array(n);
for (let i = 0; i < n; i++) {
  let v;
  try {
    if (ci < calls.length && calls[ci][0] === i) {
      const e = calls[ci++];
      v = fn[e[1]].apply(null, e.length > 2 ? e[2] : JSON.parse(b[i]));
    } else {
      v = (0, eval)(s[i]);
    }
  } catch (e) {
    v = undefined;
  }
  r[i] = v === undefined || v === null ? '' : String(v);
}
return JSON.stringify(r);
