declare namespace Veyra {
  interface Modules {
    /** What the page runs on. Feature "Device", class VYRDevice. */
    device: DeviceModule;
  }

  interface DeviceInfo {
    manufacturer: string;
    /** The hardware model identifier. */
    model: string;
    platform: string;
    /** The system version. */
    version: string;
    /** The identifier of this installation: the same in every launch. */
    uuid: string;
    /** The host's version. */
    veyra: string;
  }

  interface DeviceModule {
    getInfo(): Promise<DeviceInfo>;
  }
}
