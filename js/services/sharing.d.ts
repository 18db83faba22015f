declare namespace Veyra {
  interface Modules {
    /** Share sheet, mail, text messages, social services, WhatsApp, Instagram, photo album. Feature "Sharing", class Sharing. */
    sharing: SharingModule;
  }

  /**
   * A file source: "www/..." (in the app's bundle), a file URL or path inside the app's folders,
   * "data:TYPE;base64,...", "base64:NAME//CONTENT", or an http(s) URL that the host fetches.
   */
  type FileSource = string;

  interface ShareOptions {
    message?: string;
    subject?: string;
    /** Pictures are shared as pictures, other content as files; sources that load nothing are left out. */
    files?: FileSource | FileSource[];
    url?: string;
  }

  interface MailOptions {
    /** HTML when it holds something tag-like ("<", other characters, ">"). */
    message?: string;
    subject?: string;
    to?: string | string[];
    cc?: string | string[];
    bcc?: string | string[];
    files?: FileSource | FileSource[];
  }

  interface MessageOptions {
    message?: string;
    subject?: string;
    /** A picture to attach, where messages take attachments. */
    image?: FileSource;
    phoneNumbers?: string | string[];
  }

  interface FacebookHintOptions extends ShareOptions {
    /** Shown for a moment while the message waits on the pasteboard. */
    hint?: string;
  }

  type SocialService =
    | 'com.apple.social.facebook'
    | 'com.apple.social.twitter'
    | 'com.apple.social.sinaweibo'
    | 'com.apple.social.tencentweibo';

  /** Rejections carry the service's text: "not available", "cancelled", "no valid image was passed", or the album's reason. */
  interface SharingModule {
    readonly Service: {
      readonly Facebook: 'com.apple.social.facebook';
      readonly Twitter: 'com.apple.social.twitter';
      readonly SinaWeibo: 'com.apple.social.sinaweibo';
      readonly TencentWeibo: 'com.apple.social.tencentweibo';
    };
    /** Whether this system has a share sheet. */
    available(): Promise<boolean>;
    /** Where the share sheet points on tablets, in the web view. */
    setIPadPopupCoordinates(x: number, y: number, width: number, height: number): void;
    /** Whether the target the user picked took the items (false when cancelled). */
    share(options?: ShareOptions): Promise<boolean>;
    canShareViaEmail(): Promise<boolean>;
    /** Whether the mail was sent; on a desktop, whether the mail program took it. */
    shareViaEmail(options?: MailOptions): Promise<boolean>;
    /** Whether the message was sent. */
    shareViaSMS(options?: MessageOptions): Promise<boolean>;
    canShareVia(target: 'email' | 'sms' | 'whatsapp' | 'instagram' | SocialService): Promise<boolean>;
    /** True once posted; rejects with "cancelled" or "not available". */
    shareVia(service: SocialService, options?: ShareOptions): Promise<boolean>;
    shareViaTwitter(options?: ShareOptions): Promise<boolean>;
    shareViaFacebook(options?: ShareOptions): Promise<boolean>;
    shareViaFacebookWithPasteMessageHint(options?: FacebookHintOptions): Promise<boolean>;
    /** With a picture in files: once the app menu closes; without: once the text went to the app. */
    shareViaWhatsApp(options?: ShareOptions): Promise<null>;
    /** The first of files is the picture, the message its caption. */
    shareViaInstagram(options?: ShareOptions): Promise<null>;
    /** Settles with the first picture's answer. */
    saveToPhotoAlbum(files: FileSource | FileSource[]): Promise<null>;
  }
}
