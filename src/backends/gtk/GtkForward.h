#pragma once
// The toolkit's types as the backend's headers name them, declared without the toolkit's own
// headers, so that code outside the backend (the program, the e2e tests, the benchmarks) can
// hold them without pulling GTK, WebKit or GLib in.
typedef struct _GMainLoop GMainLoop;
typedef struct _GMemoryMonitor GMemoryMonitor;
typedef struct _GVariant GVariant;
typedef struct _GtkAdjustment GtkAdjustment;
typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;
typedef struct _JSCValue JSCValue;
typedef struct _WebKitAutomationSession WebKitAutomationSession;
typedef struct _WebKitNavigationAction WebKitNavigationAction;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;
typedef struct _WebKitScriptMessageReply WebKitScriptMessageReply;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitSettings WebKitSettings;
typedef struct _WebKitUserContentFilter WebKitUserContentFilter;
typedef struct _WebKitUserScript WebKitUserScript;
typedef struct _WebKitUserContentFilterStore WebKitUserContentFilterStore;
