declare namespace Veyra {
  interface Modules {
    /** Several photos from the photo library at once. Feature "ImagePicker", class ZephylPicker. */
    imagePicker: ImagePickerModule;
  }

  /** Every option is optional; an absent one counts as 0, as the service reads it. */
  interface PicturesOptions {
    /** The most photos the user may choose; 1 returns at the first tap. Absent or 0 refuses every choice. */
    maximumImagesCount?: number;
    /** The box the photos are scaled into; 0 does not limit that side, both 0 keeps full size. */
    width?: number;
    height?: number;
    /** JPEG quality in percent; absent means 0. */
    quality?: number;
  }

  interface ImagePickerModule {
    /** Resolves with the file URLs of the chosen photos as JPEG files, in order; empty when the user cancels. A photo that can no longer be read is left out (and logged); when none can be, it rejects. */
    getPictures(options?: PicturesOptions): Promise<string[]>;
  }
}
