declare namespace Veyra {
  interface Modules {
    /**
     * The page's stored data (localStorage and IndexedDB), backed up by the host when the app
     * goes to the background or ends, and restored at launch when it was lost. Feature
     * "LocalStorage", class "VYRLocalStorage"; config.xml's "BackupWebStorage" is "cloud"
     * (the default) or "local" (the backups are left out of the user's backups).
     */
    webStorage: WebStorageModule;
  }

  /** One answer: "Backed up: <item>", "Restored: <item>", an error text, or that nothing needed copying. */
  interface WebStorageAnswer {
    ok: boolean;
    message: string;
  }

  interface WebStorageModule {
    /** Backs up now what changed since the last backup; one answer per item copied. */
    backup(): Promise<WebStorageAnswer[]>;
    /** What the launch restored, before the engine opened the data; one answer per item. */
    restore(): Promise<WebStorageAnswer[]>;
  }
}
