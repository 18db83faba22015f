declare namespace Veyra {
  interface Modules {
    /** The app's name, identifier and version. Feature "AppVersion", class AppVersion. */
    appVersion: AppVersionModule;
  }

  /** Each answer is null when the app's Info.plist lacks the key. */
  interface AppVersionModule {
    /** CFBundleDisplayName. */
    getAppName(): Promise<string | null>;
    /** CFBundleIdentifier. */
    getPackageName(): Promise<string | null>;
    /** CFBundleShortVersionString, or CFBundleVersion when that is missing. */
    getVersionNumber(): Promise<string | null>;
    /** CFBundleVersion. */
    getVersionCode(): Promise<string | null>;
  }
}
