declare namespace Veyra {
  interface Modules {
    /** The camera and the photo library. Feature "Camera", class VYRCamera. */
    camera: CameraModule;
  }

  /** What the answer carries. */
  type PictureDestination = 0 | 1 | 2;
  /** 0 the photo library, 1 the camera, 2 the saved photos album. */
  type PictureSource = 0 | 1 | 2;
  type PictureEncoding = 0 | 1;
  type PictureMediaKind = 0 | 1 | 2;
  type CameraDirection = 0 | 1;
  /** 1 up, 2 down, 4 left, 8 right, 15 any. */
  type PopoverArrowDirection = 1 | 2 | 4 | 8 | 15;

  /** Where the library picker's popover points, on tablets. */
  interface PopoverOptions {
    /** Default 0. */
    x?: number;
    /** Default 32. */
    y?: number;
    /** Default 320. */
    width?: number;
    /** Default 480. */
    height?: number;
    /** Default 15 (any). */
    arrowDir?: PopoverArrowDirection;
  }

  /** Every option is optional; the defaults are the service's. */
  interface PictureOptions {
    /** JPEG quality in percent; default 50. An unedited picture that needs no scaling or turning is kept at full quality. */
    quality?: number;
    /** Default FileUrl (1). */
    destinationType?: PictureDestination;
    /** Default Camera (1). */
    sourceType?: PictureSource;
    /** The picture is scaled to fit the target only when both width and height are given. */
    targetWidth?: number;
    targetHeight?: number;
    /** Default Jpeg (0). */
    encodingType?: PictureEncoding;
    /** What a library source offers; default StillImage (0). */
    mediaType?: PictureMediaKind;
    /** Let the user crop in the picker; default false. */
    allowsEditing?: boolean;
    /** Turn the picture upright; default false. */
    correctOrientation?: boolean;
    /** Also store the picture in the saved photos album; default false. */
    saveToPhotoAlbum?: boolean;
    popoverOptions?: PopoverOptions;
    /** Default Rear (0). */
    cameraDirection?: CameraDirection;
  }

  interface CameraModule {
    readonly Destination: { readonly Base64Data: 0; readonly FileUrl: 1; readonly AssetUrl: 2 };
    readonly Source: { readonly PhotoLibrary: 0; readonly Camera: 1; readonly SavedPhotosAlbum: 2 };
    readonly Encoding: { readonly Jpeg: 0; readonly Png: 1 };
    readonly MediaKind: { readonly StillImage: 0; readonly Movie: 1; readonly AnyMedia: 2 };
    readonly Direction: { readonly Rear: 0; readonly Front: 1 };
    readonly ArrowDirection: { readonly Up: 1; readonly Down: 2; readonly Left: 4; readonly Right: 8; readonly Any: 15 };

    /**
     * Resolves with a file URL, base64 text or a library URL as destinationType says (null for
     * a camera picture asked as a library URL). Rejects with a text: "No camera available",
     * "no image selected", "has no access to camera", "has no access to assets", or the
     * reason a file could not be written.
     */
    getPicture(options?: PictureOptions): Promise<string | null>;
    /** Removes the picture files the camera and the image picker wrote; rejects with "One or more files failed to be deleted.". */
    cleanup(): Promise<void>;
    /** Moves the library picker's popover, on tablets. */
    repositionPopover(options?: PopoverOptions): void;
  }
}
