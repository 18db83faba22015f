declare namespace Veyra {
  interface Modules {
    /** The status bar. Feature "StatusBar", class "VYRStatusBar". */
    statusBar: StatusBarModule;
  }

  /** A colour the host knows by name. */
  type StatusBarColorName =
    | 'black' | 'darkGray' | 'lightGray' | 'white' | 'gray' | 'red' | 'green' | 'blue'
    | 'cyan' | 'yellow' | 'magenta' | 'orange' | 'purple' | 'brown' | 'clear';

  /**
   * Preferences in config.xml: StatusBarOverlaysWebView (default true), StatusBarBackgroundColor
   * ("#RRGGBB"), StatusBarStyle ("default", "lightContent", "blackTranslucent", "blackOpaque").
   */
  interface StatusBarModule {
    /** Whether the bar shows, as the host last said. */
    readonly isVisible: boolean;
    /** Connects the host's events (once per page); resolves with the bar's visibility then. */
    ready(): Promise<boolean>;
    /** Called each time the bar is shown (true) or hidden (false), by whatever means. */
    onVisibilityChange(listener: (visible: boolean) => void): { clear(): void };
    /** Called when the user taps the bar; the page does not scroll by itself. */
    onTap(listener: () => void): { clear(): void };
    /** true: the web view lies under the bar; false: below it, the bar's area coloured. */
    overlaysWebView(overlays: boolean): void;
    styleDefault(): void;
    /** Light text, for dark backgrounds; styleBlackTranslucent is the same style. */
    styleLightContent(): void;
    styleBlackTranslucent(): void;
    styleBlackOpaque(): void;
    /** Rejects with the host's reason for a name it does not know. */
    backgroundColorByName(name: StatusBarColorName): Promise<void>;
    /** "#RRGGBB"; rejects with the host's reason for any other text. */
    backgroundColorByHexString(color: string): Promise<void>;
    hide(): void;
    show(): void;
  }
}
