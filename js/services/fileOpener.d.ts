declare namespace Veyra {
  interface Modules {
    /** Offering a file to other apps. Feature "FileOpener", class FileOpener. */
    fileOpener: FileOpenerModule;
  }

  /** Why a file could not be offered. */
  interface FileOpenerError {
    status: '9';
    message: 'File does not exist' | 'Could not handle UTI';
  }

  interface FileOpenerModule {
    /**
     * Shows the system's menu for a file of the app (a file: URL); resolves once it shows,
     * rejects with a FileOpenerError. The type is the one of the file's extension unless given
     * (a MIME type on a desktop).
     */
    open(fileUrl: string, typeIdentifier?: string): Promise<void>;
  }
}
