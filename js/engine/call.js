// The body of the function the WebKitGTK web view calls for one large call by itself (embedded
// in the backend at build time): f is the expression naming the page function, a the JSON text
// of its arguments. The answer is its value as text, "" for none.
const v = (0, eval)(f).apply(null, JSON.parse(a));
return v === undefined || v === null ? '' : String(v);
