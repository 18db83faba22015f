declare namespace Veyra {
  interface Modules {
    /** The on-screen keyboard. Feature "Keyboard"; listen for "native.keyboardshow" (keyboardHeight) and "native.keyboardhide" on window. */
    keyboard: KeyboardModule;
  }

  interface KeyboardModule {
    /** Whether the keyboard is up, as the host last said. */
    readonly isVisible: boolean;
    /** Hides (true) or brings back (false) the bar above the keyboard. */
    hideKeyboardAccessoryBar(hide: boolean): void;
    /** Stops (true) or allows again (false) the web view's scrolling. */
    disableScroll(disable: boolean): void;
    /** Ends editing: the focused field lets go and the keyboard goes away. */
    close(): void;
    /** The host cannot bring a keyboard up; it says so in its log. */
    show(): void;
  }
}
