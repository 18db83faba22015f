declare namespace Veyra {
  interface Modules {
    /** The device's position. Feature "Geolocation", class VYRLocation. */
    geolocation: GeolocationModule;
  }

  interface PositionOptions {
    /** The best accuracy the device has (5 m steps) rather than about ten metres; false when absent. */
    enableHighAccuracy?: boolean;
  }

  /** Negative accuracies, heading or velocity mean the platform does not know them. */
  interface Position {
    latitude: number;
    longitude: number;
    /** Metres; null when unknown. */
    altitude: number | null;
    /** Metres, horizontally. */
    accuracy: number;
    altitudeAccuracy: number;
    /** Course over ground, degrees clockwise from north. */
    heading: number;
    /** Metres per second. */
    velocity: number;
    /** Milliseconds since 1970-01-01 UTC. */
    timestamp: number;
  }

  /** 1: permission denied or location services off; 2: no position to be had. */
  interface PositionError {
    code: 1 | 2;
    message?: string;
  }

  interface GeolocationModule {
    /** Resolves with the next position (or the last one, while a watch keeps updates running); rejects with a PositionError. Time-outs are the page's. */
    getCurrentPosition(options?: PositionOptions): Promise<Position>;
    /** Every position until cleared; errors reach onError and the watch goes on. */
    watchPosition(onPosition: (position: Position) => void, onError?: ((error: PositionError) => void) | null, options?: PositionOptions): Stream;
  }
}
