declare namespace Veyra {
  interface Modules {
    /** The connection type. Feature "NetworkStatus", class VYRConnection. */
    networkInformation: NetworkInformationModule;
  }

  /** A route that is not cellular counts as "wifi", as on the phone. */
  type ConnectionType = 'wifi' | 'cellular' | 'none';

  interface NetworkInformationModule {
    /** Resolves with the current type. */
    getConnectionType(): Promise<ConnectionType>;
    /** The current type at once (when known), then every change, until cleared. */
    watchConnectionType(onChange: (type: ConnectionType) => void): Stream;
  }
}
