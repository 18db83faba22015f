// Device: what the page runs on. Feature "Device", class VYRDevice.
veyra.defineModule('device', function (bridge) {
  bridge.needs('Device', 'VYRDevice');
  return {
    getInfo: function () { return bridge.call('Device', 'getDeviceInfo', []); }
  };
});
