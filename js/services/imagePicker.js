// Lets the user choose several photos at once. Feature "ImagePicker", class ZephylPicker.
// The service reads one options map.
veyra.defineModule('imagePicker', function (bridge) {
  bridge.needs('ImagePicker', 'ZephylPicker');
  var PICTURES_OPTIONS = { maximumImagesCount: 'number', width: 'number', height: 'number', quality: 'number' };
  return {
    getPictures: function (options) {
      return bridge.call('ImagePicker', 'getPictures', [bridge.options('veyra.imagePicker.getPictures', options, PICTURES_OPTIONS)]);
    }
  };
});
