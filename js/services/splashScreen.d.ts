declare namespace Veyra {
  interface Modules {
    /** The launch cover over the app while its page starts. Feature "SplashScreen", class "VYRSplashScreen", loaded at start-up. */
    splashScreen: SplashScreenModule;
  }

  /**
   * Preferences in config.xml: AutoHideSplashScreen (default true: the cover goes when the first
   * page has loaded), ShowSplashScreenSpinner (default true), TopActivityIndicator ("whiteLarge",
   * "white", default "gray"), FadeSplashScreen (default false), FadeSplashScreenDuration (seconds,
   * default 0.25).
   */
  interface SplashScreenModule {
    /** Puts the cover back up; nothing happens when it is up. */
    show(): void;
    /** Takes the cover away, fading it when FadeSplashScreen is true. */
    hide(): void;
  }
}
