declare namespace Veyra {
  interface Modules {
    /** Other apps by URL. Features "AppAvailability" and "AppLauncher". */
    appLauncher: AppLauncherModule;
  }

  interface AppLauncherModule {
    /** Whether some app opens the URL; file: URLs never. */
    canOpen(url: string): Promise<boolean>;
    /** Opens the URL in its app; false when none handles it or it did not open. */
    open(url: string): Promise<boolean>;
  }
}
