// Takes a picture with the camera, or picks a picture or movie from the photo library.
// Feature "Camera", class VYRCamera. The service reads takePicture's options as positional
// arguments, in the order of PICTURE_OPTIONS.
veyra.defineModule('camera', function (bridge) {
  bridge.needs('Camera', 'VYRCamera');
  var Destination = { Base64Data: 0, FileUrl: 1, AssetUrl: 2 };
  var Source = { PhotoLibrary: 0, Camera: 1, SavedPhotosAlbum: 2 };
  var Encoding = { Jpeg: 0, Png: 1 };
  var MediaKind = { StillImage: 0, Movie: 1, AnyMedia: 2 };
  var Direction = { Rear: 0, Front: 1 };
  var ArrowDirection = { Up: 1, Down: 2, Left: 4, Right: 8, Any: 15 };

  function valuesOf(constants) {
    return Object.keys(constants).map(function (key) { return constants[key]; });
  }

  var PICTURE_OPTIONS = {
    quality: 'number',
    destinationType: valuesOf(Destination),
    sourceType: valuesOf(Source),
    targetWidth: 'number',
    targetHeight: 'number',
    encodingType: valuesOf(Encoding),
    mediaType: valuesOf(MediaKind),
    allowsEditing: 'boolean',
    correctOrientation: 'boolean',
    saveToPhotoAlbum: 'boolean',
    popoverOptions: 'object',
    cameraDirection: valuesOf(Direction)
  };
  var POPOVER_INDEX = Object.keys(PICTURE_OPTIONS).indexOf('popoverOptions');
  var POPOVER_OPTIONS = { x: 'number', y: 'number', width: 'number', height: 'number', arrowDir: valuesOf(ArrowDirection) };

  function popover(what, options) {
    return options === undefined || options === null ? null : bridge.options(what + ' popoverOptions', options, POPOVER_OPTIONS);
  }

  return {
    Destination: Destination,
    Source: Source,
    Encoding: Encoding,
    MediaKind: MediaKind,
    Direction: Direction,
    ArrowDirection: ArrowDirection,

    getPicture: function (options) {
      var args = bridge.positional('veyra.camera.getPicture', options, PICTURE_OPTIONS);
      args[POPOVER_INDEX] = popover('veyra.camera.getPicture', args[POPOVER_INDEX]);
      return bridge.call('Camera', 'takePicture', args);
    },
    // Removes the picture files the camera and the image picker wrote.
    cleanup: function () { return bridge.call('Camera', 'cleanup', []); },
    // Moves the library picker's popover (on tablets); there is no answer.
    repositionPopover: function (popoverOptions) {
      bridge.exec(null, null, 'Camera', 'repositionPopover', [popover('veyra.camera.repositionPopover', popoverOptions)]);
    }
  };
});
