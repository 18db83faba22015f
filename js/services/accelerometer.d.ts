declare namespace Veyra {
  interface Modules {
    /** The device's acceleration. Feature "Accelerometer", class VYRAccelerometer. */
    accelerometer: AccelerometerModule;
  }

  /** Metres per second squared along the device's axes; lying face up reads about +9.81 on z. */
  interface Acceleration {
    x: number;
    y: number;
    z: number;
    /** Milliseconds since 1970-01-01 UTC when the sample was taken. */
    timestamp: number;
  }

  interface AccelerometerModule {
    /** Every sample (about every 10 ms) until cleared; onError hears "Error. Accelerometer Not Available." on a device without one, and the watch ends. */
    watchAcceleration(onAcceleration: (sample: Acceleration) => void, onError?: ((error: string) => void) | null): Stream;
  }
}
