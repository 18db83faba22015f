declare namespace Veyra {
  interface Modules {
    /** The device's heading. Feature "Compass", class VYRCompass. */
    compass: CompassModule;
  }

  interface Heading {
    /** Degrees clockwise from magnetic north. */
    magneticHeading: number;
    /** Always null: the service runs no location updates. */
    trueHeading: null;
    /** Degrees; negative when the heading is unreliable or its accuracy unknown. */
    headingAccuracy: number;
    /** Milliseconds since 1970-01-01 UTC. */
    timestamp: number;
  }

  /** 20: the device has no compass (or may not use it); 0: headings failed. */
  type HeadingError = 20 | 0;

  interface HeadingWatchOptions {
    /** The smallest change in degrees that is reported; 0 when absent. */
    filter?: number;
  }

  interface CompassModule {
    /** Resolves with the next heading (or the last one, while headings flow); rejects with a HeadingError. */
    getCurrentHeading(): Promise<Heading>;
    /** Every heading change beyond the filter until cleared. One watch at a time: a newer one ends the older with a last heading. */
    watchHeading(onHeading: (heading: Heading) => void, onError?: ((error: HeadingError) => void) | null, options?: HeadingWatchOptions): Stream;
  }
}
