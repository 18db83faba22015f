declare namespace Veyra {
  interface Modules {
    /** The desktop's clipboard text. Feature "Clipboard", class Clipboard. */
    clipboard: ClipboardModule;
  }

  interface ClipboardModule {
    /** The clipboard's text; null when it holds none. */
    readText(): Promise<string | null>;
    /** Puts the text on the clipboard; rejects with "writeText takes a text" for anything else. */
    writeText(text: string): Promise<void>;
  }
}
