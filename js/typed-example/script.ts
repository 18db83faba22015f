// A classic-script page (<script src="veyra.js">): the global veyra, with the same types.
/// <reference types="veyra" />

document.addEventListener('deviceready', function () {
  veyra.device.getInfo().then(function (info) {
    document.body.textContent = info.uuid;
  });
  veyra.camera.getPicture({ quality: 50, sourceType: veyra.camera.Source.Camera, cameraDirection: veyra.camera.Direction.Front })
    .then(function (picture) { if (picture !== null) console.log(picture.length); }, function (reason: unknown) { console.warn(reason); });
  veyra.console.setForwarding(false);
  // @ts-expect-error: the version code is a text or null
  const code: number = veyra.appVersion.getVersionCode();
  void code;
});
